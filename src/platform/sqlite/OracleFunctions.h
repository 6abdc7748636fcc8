#pragma once

struct sqlite3;

namespace korva::oracle {

class ServerSession;

// Registers the SQL functions the translated statements call (ora_concat,
// ora_to_char, ora_trunc, ...), each seeing the connection's session state.
void registerFunctions(sqlite3 *db, ServerSession *session);

} // namespace korva::oracle
