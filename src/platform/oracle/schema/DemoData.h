#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace korva::oracle {

// The demo database of a meat-processing plant: companies (one with a logo),
// warehouses, cold chambers and their addresses, pallets, production orders with
// their items, products, product lines and mixes, countries, sales orders and the
// boxes (lote_entrada). The same box count and seed always give the same rows.
//
// Rows the demo relies on:
//   company 7 "Carnes São João" (with a logo); company 3 not permitted to the session;
//   warehouse 4 without a company; pallet 123 without boxes, pallets 99 and 100 in
//   the same address, pallet 17 without chamber or address; address 5 (no search
//   code) and, in chamber 3, an address whose search code is 5; mix 7 holding
//   products 11 and 12, mix 5 without items; Áustria and Coreia do Sul are no sales
//   order's destination; boxes without pallet, shipped and cancelled boxes, boxes
//   with only a printed date, boxes without slaughter date or production order.
// Where the demo rows go: a writer per table, each row given value by value
// (positions from 1, in the order of the columns named), then run.
class DemoRows {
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
    virtual ~DemoRows() = default;
    // Rows of a table by its catalog name ("schema__table").
    virtual std::unique_ptr<Table> table(const QString &catalogName, const QStringList &columns) = 0;
};

struct DemoData {
    static constexpr int DefaultBoxes = 3000;
    static constexpr quint32 DefaultSeed = 1;

    // Creates the schema when missing and fills it in one transaction. Raises
    // EDatabaseError on failure (for example when the tables already hold rows).
    static void seed(sqlite3 *db, int boxes = DefaultBoxes, quint32 seed = DefaultSeed);

    // The same rows, for any store.
    static void generate(DemoRows &rows, int boxes = DefaultBoxes, quint32 seed = DefaultSeed);
};

} // namespace korva::oracle
