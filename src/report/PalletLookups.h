#pragma once
#include "core/Variant.h"
#include <QString>

// The statements the report window's lookup buttons hand to the lookup dialog,
// each with the conditions the other filters add. Codes go in as numbers
// without decimals; the product code, which the user types, only as a quoted
// literal with its quotes doubled.
namespace korva::report::PalletLookups {

QString camara();
QString pallet(double codigoCamara);
QString endereco(double codigoCamara);
QString ordemProducao(const QString &codigoProduto, const Variant &empresa);
QString produto(double idTabelaPcp, const Variant &empresa);
QString mix();
QString destino();

// A text as an SQL string literal: quoted, embedded quotes doubled.
QString quoted(const QString &text);

} // namespace korva::report::PalletLookups
