#pragma once
// Reading written files back with the real readers (pdftotext, pdfinfo, ...).
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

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

} // namespace korva::testing
