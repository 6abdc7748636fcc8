#pragma once
// Reading written files back with the real readers (pdftotext, pdfinfo, ...).
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtNumeric>
#include <vector>

namespace korva::testing {

// A file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a fixture file whole; false when it cannot.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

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
// the page's bottom (-1 when the destination has none), and whether it shows
// its children when the file opens (an item without children reads as open).
struct PdfBookmark {
    int level = 0;
    QString title;
    int page = 0;
    double top = -1;
    bool open = true;
};

// The file's bookmarks in reading order; one entry titled with the failure
// when qpdf cannot read them.
inline std::vector<PdfBookmark> pdfBookmarks(const QString &pdf)
{
    const QString json =
        runReader(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf});
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject()) return {{0, json, 0, -1, true}};
    std::vector<PdfBookmark> out;
    auto walk = [&out](auto &&self, const QJsonArray &items, int level) -> void {
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            const QJsonArray dest = o.value(QStringLiteral("dest")).toArray();
            const bool xyz = dest.size() >= 4 && dest.at(1).toString() == QLatin1String("/XYZ");
            out.push_back({level, o.value(QStringLiteral("title")).toString(),
                           o.value(QStringLiteral("destpageposfrom1")).toInt(), xyz ? dest.at(3).toDouble(-1) : -1,
                           o.value(QStringLiteral("open")).toBool()});
            self(self, o.value(QStringLiteral("kids")).toArray(), level + 1);
        }
    };
    walk(walk, doc.object().value(QStringLiteral("outlines")).toArray(), 0);
    return out;
}

// Each row of the first sheet: its outline level, the text of its first cell,
// and for each cell its formula (or value) and the value a reader without
// recalculation shows; "wrong" lists each formula that is no SUBTOTAL(9, range)
// of one column or does not show what it computes (the sum of the range's
// numbers that are not formulas).
const char *const kSheetReader = R"PY(
import json, re, sys
import openpyxl
f = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
v = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
rows, wrong = [], []
for r in range(1, f.max_row + 1):
    cells = []
    for c in range(1, f.max_column + 1):
        formula, shown = f.cell(r, c).value, v.cell(r, c).value
        if isinstance(formula, str) and formula.startswith("="):
            m = re.fullmatch(r"=SUBTOTAL\(9,([A-Z]+)(\d+):([A-Z]+)(\d+)\)", formula)
            if not m or m.group(1) != m.group(3):
                wrong.append(formula)
            else:
                col = openpyxl.utils.column_index_from_string(m.group(1))
                total = 0.0
                for rr in range(int(m.group(2)), int(m.group(4)) + 1):
                    x = f.cell(rr, col).value
                    if isinstance(x, (int, float)): total += x
                if abs(total - (shown or 0)) > 1e-6: wrong.append("%s gives %s, shows %s" % (formula, total, shown))
        cells.append([formula if isinstance(formula, str) else (None if formula is None else str(formula)),
                      shown if isinstance(shown, (int, float)) else None])
    rows.append({"level": f.row_dimensions[r].outline_level or 0, "cells": cells})
print(json.dumps({"rows": rows, "wrong": wrong, "freeze": f.freeze_panes, "filter": f.auto_filter.ref,
                  "above": not f.sheet_properties.outlinePr.summaryBelow}))
)PY";

struct SheetRow {
    int level = 0;
    QString first;        // the first cell's text
    QStringList formulas; // by column
    QList<double> shown;  // by column; NaN for no number
};

struct Sheet {
    QList<SheetRow> rows;
    QStringList wrong;
    QString freeze, filter;
    bool buttonsAbove = false;
    // The values shown in `column` by the rows whose first cell starts with `label`.
    QList<double> totals(const QString &label, int column) const
    {
        QList<double> out;
        for (const SheetRow &r : rows)
            if (r.first.startsWith(label) || r.first.contains(QStringLiteral(" / ") + label))
                out << r.shown.value(column);
        return out;
    }
};

// The system's Python, which has Debian's python3-openpyxl, before any other on the PATH.
inline QString systemPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return python.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : python;
}

inline Sheet readSheet(const QString &path)
{
    const QString out = runReader(systemPython(), {QStringLiteral("-c"), QString::fromUtf8(kSheetReader), path});
    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    Sheet s;
    for (const QJsonValue &w : json[QStringLiteral("wrong")].toArray()) s.wrong << w.toString();
    if (json.isEmpty()) s.wrong << out;
    s.freeze = json[QStringLiteral("freeze")].toString();
    s.filter = json[QStringLiteral("filter")].toString();
    s.buttonsAbove = json[QStringLiteral("above")].toBool();
    for (const QJsonValue &rv : json[QStringLiteral("rows")].toArray()) {
        SheetRow row;
        row.level = rv[QStringLiteral("level")].toInt();
        for (const QJsonValue &c : rv[QStringLiteral("cells")].toArray()) {
            const QJsonArray cell = c.toArray();
            row.formulas << cell.at(0).toString();
            row.shown << (cell.at(1).isDouble() ? cell.at(1).toDouble() : qQNaN());
        }
        row.first = row.formulas.value(0);
        s.rows << row;
    }
    return s;
}

} // namespace korva::testing
