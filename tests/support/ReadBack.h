#pragma once
// Reading written files back with the real readers (pdftotext, pdfinfo, ...).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::testing {

// What the reader printed, or a text naming its failure (which no check matches).
inline QString runReader(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the reader complained of on its error output (a damaged cross-reference
// table, a bad stream, a missing font...); empty for a clean file.
inline QString readerComplaints(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QStringLiteral("<%1 did not finish>").arg(program);
    QString complaints = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0) complaints += QStringLiteral("<%1 failed>").arg(program);
    return complaints;
}

// The first of the texts that does not follow the ones before it in the
// haystack; empty when all stand there in this order.
inline QString missingInOrder(const QString &haystack, const QStringList &texts)
{
    qsizetype from = 0;
    for (const QString &t : texts) {
        const qsizetype at = haystack.indexOf(t, from);
        if (at < 0) return t;
        from = at + t.size();
    }
    return QString();
}

// A bookmark of a PDF file as qpdf reads it: its depth (0 outermost), title,
// target page (1-based) and the top of its /XYZ destination in points from
// the page's bottom (-1 when the destination has none).
struct PdfBookmark {
    int level = 0;
    QString title;
    int page = 0;
    double top = -1;
};

// The file's bookmarks in reading order; one entry titled with the failure
// when qpdf cannot read them.
inline std::vector<PdfBookmark> pdfBookmarks(const QString &pdf)
{
    const QString json =
        runReader(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf});
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject()) return {{0, json, 0, -1}};
    std::vector<PdfBookmark> out;
    auto walk = [&out](auto &&self, const QJsonArray &items, int level) -> void {
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            const QJsonArray dest = o.value(QStringLiteral("dest")).toArray();
            const bool xyz = dest.size() >= 4 && dest.at(1).toString() == QLatin1String("/XYZ");
            out.push_back({level, o.value(QStringLiteral("title")).toString(),
                           o.value(QStringLiteral("destpageposfrom1")).toInt(), xyz ? dest.at(3).toDouble(-1) : -1});
            self(self, o.value(QStringLiteral("kids")).toArray(), level + 1);
        }
    };
    walk(walk, doc.object().value(QStringLiteral("outlines")).toArray(), 0);
    return out;
}

} // namespace korva::testing
