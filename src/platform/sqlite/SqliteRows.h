#pragma once
#include "sql/TableRows.h"
#include <functional>

struct sqlite3;

namespace korva::oracle {

// Creates the schema when it is missing, then writes the rows fill gives into
// the server's tables in one transaction (a savepoint, so also inside the
// caller's): a fill that fails leaves the tables as they were. Raises
// EDatabaseError on failure, for example for a row whose key is there already.
void fillServerTables(sqlite3 *db, const std::function<void(TableRows &)> &fill);

} // namespace korva::oracle
