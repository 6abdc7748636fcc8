#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace korva::oracle {

// Where rows for the server's tables go, whichever backend keeps them: a
// writer per table, each row given value by value (positions from 1, in the
// order of the columns named), then run.
class TableRows {
public:
    class Table {
    public:
        virtual ~Table() = default;
        virtual void bindNull(int i) = 0;
        virtual void bind(int i, qint64 v) = 0;
        void bind(int i, int v) { bind(i, static_cast<qint64>(v)); }
        virtual void bind(int i, double v) = 0;
        virtual void bind(int i, const QString &v) = 0; // empty text is NULL
        virtual void bindDate(int i, double days) = 0;  // days since 30/12/1899
        virtual void bindBlob(int i, const QByteArray &v) = 0;
        virtual void run() = 0;
    };
    virtual ~TableRows() = default;
    // Rows of a table by its catalog name ("schema__table").
    virtual std::unique_ptr<Table> table(const QString &catalogName, const QStringList &columns) = 0;
};

} // namespace korva::oracle
