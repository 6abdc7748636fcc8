#pragma once
#include "pg/PgServer.h"
#include "sql/TableRows.h"
#include <QString>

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
struct DemoData {
    static constexpr int DefaultBoxes = 3000;
    static constexpr quint32 DefaultSeed = 1;

    // Into an embedded database: creates the schema when missing and fills it
    // in one transaction. Raises EDatabaseError on failure (for example when
    // the tables already hold rows).
    static void seed(sqlite3 *db, int boxes = DefaultBoxes, quint32 seed = DefaultSeed);

    // The same rows, for any store.
    static void generate(TableRows &rows, int boxes = DefaultBoxes, quint32 seed = DefaultSeed);
};

} // namespace korva::oracle

namespace korva::pg {

// Sets up what is missing (setupServer) and writes the embedded server's demo
// data (same box count and seed, same rows) into the empty tables, all in one
// transaction: a seed that fails or is interrupted leaves the database as it
// was. The rows go to the server in batches as they are made, so memory
// stays flat in the number of boxes. Raises EDatabaseError when the tables
// already hold rows.
RolePasswordSetup seedDemoData(const QString &url, int boxes, quint32 seed);

} // namespace korva::pg
