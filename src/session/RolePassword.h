#pragma once
#include <QString>

namespace korva::session {

// The password that enables the application role, a deployment setting: the
// environment variable KORVA_ROLE_PASSWORD, or the line "role_password=..." of
// the configuration file named by KORVA_CONFIG. Raises korva::Exception when it
// is not configured or holds characters other than letters and digits (it is
// written into a SET ROLE statement). Never logged or shown.
QString rolePassword();

} // namespace korva::session
