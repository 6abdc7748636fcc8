#pragma once
#include "CommandLine.h"
#include <optional>

namespace korva::db {
class Connection;
}

namespace korva::host {

// How long an unattended run on a server lets a statement wait for a lock and
// run: the options when given, else what the URL (options=-c ...) or the
// server's role or database settings say, else the defaults.
struct ServerTimeouts {
    static constexpr int DefaultLockSeconds = 60;
    static constexpr int DefaultStatementSeconds = 30 * 60;
    std::optional<int> lockSeconds, statementSeconds;

    static void declare(CommandLine &line);
    static ServerTimeouts read(const CommandLine &line);
    // Sets them on a server's session; a file's session has none.
    void apply(db::Connection &connection) const;
};

} // namespace korva::host
