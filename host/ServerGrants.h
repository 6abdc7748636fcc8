#pragma once
#include "HostCommands.h"

namespace korva::host {

// grant-company URL LOGIN CODE... and revoke-company URL LOGIN CODE...: the
// owner of a PostgreSQL server keeps the companies each login may see.
Subcommand grantCompanyCommand(QTextStream &out);
Subcommand revokeCompanyCommand(QTextStream &out);

} // namespace korva::host
