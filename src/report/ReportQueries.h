#pragma once
#include <QStringList>

namespace korva::report {

// Texts of the production pallet report's two query templates, one entry a line,
// as the report form's template queries hold them. They are Oracle-dialect
// statements sent to the server verbatim; the form copies one of them into its
// working query and binds the report parameters by name.
//
// Both read the product value list 4 of KORVA.CLAUSULA_IN (the chosen mix's
// products, or the single value 0 for "every product").

// Q_RelatorioAna: one row per box (and per pallet without boxes when a pallet or an
// address is chosen), with the page header values and the traceability code.
const QStringList &Q_RelatorioAnaText();

// Q_RelatorioSint: one row per pallet, product, sales order and order item, with the
// box count of the row, the pallet's total box count and the production period.
const QStringList &Q_RelatorioSintText();

// The page header's values of a report query (its select-list columns named
// P_...) computed from the same parameters without reading any box: what the
// header shows when the report finds nothing.
QStringList headerValuesText(const QStringList &reportText);

} // namespace korva::report
