#pragma once
#include "core/Exceptions.h"
#include "core/Variant.h"
#include <QStringList>

namespace korva::oracle {

// The server's errors in Oracle's words. Each text is held once, by its number,
// in one table; "%1", "%2", ... in a text are filled from args in order:
//   oraText(942)              "ORA-00942: table or view does not exist"
//   oraText(904, {"\"X\""})   "ORA-00904: "X": invalid identifier"
// Application errors (ORA-20000 to ORA-20999) take their whole text from args[0].
QString oraText(int code, const QStringList &args = {});
EDatabaseError oraError(int code, const QStringList &args = {});
[[noreturn]] void raiseOra(int code, const QStringList &args = {});

// "ORA-00904: "NAME": invalid identifier".
[[noreturn]] void raiseInvalidIdentifier(const QString &name);

// PL/SQL compiler texts, which reach the caller inside ORA-06550:
//   plsText(201, {"X"})       "PLS-00201: identifier 'X' must be declared"
QString plsText(int code, const QStringList &args = {});
// ORA-06550 at the place given, carrying a PL/SQL text.
[[noreturn]] void raisePls(int line, int column, int plsCode, const QStringList &args = {});

// A NUMBER argument of a server procedure: text that is no number (or beyond
// NUMBER's range) fails with ORA-06502 as in PL/SQL, never with the client's
// own conversion error.
double procedureNumber(const Variant &value);

} // namespace korva::oracle
