#pragma once
#include "core/DateTime.h"
#include "core/Variant.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

// Small questions the library asks the server, each on a query of its own on
// the alias "Data_Base", plus the state the base windows share.
namespace korva::session {

// The company's name in upper case (only a-z are upper-cased), "<Todas>" for a
// code of zero or less (nothing is sent then), empty when the company does not exist.
QString BuscaNomeEmpresa(double codigoEmpresa);
// The current company's logo, or null when it has none or it cannot be read.
std::unique_ptr<QImage> BuscaLogotipoEmpresa();
// One column of the row whose key column equals the key (bound as text); null
// when no row matches. Table, columns and condition are fragments written by
// the calling code, never user input.
Variant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &chave, const QString &condicao,
                        const Variant &valor);
// The session's current company as a 32-bit integer (0 when none).
Variant EmpresaAtual();
// The server's clock.
DateTime DataHoraServidor();
// Value lists in KORVA.CLAUSULA_IN.
void LimpaClausula(int chave);
// Raises korva::EVariantError "Tipo de dado inválido!" for a value of a kind the
// list cannot hold; nothing is sent then.
void GravaClausula(int chave, const Variant &valor);
// The connection parameters the host published ("*BDE*" rows), one "NAME=VALUE"
// line each followed by CR LF, in n_value order; the rows are deleted afterwards.
QString LeParametrosSessao();

// State shared with the base windows.
QString &NomeFormAtual();            // current form name
bool &FormCriado();                  // a base window has been created
const QStringList &Meses();          // "Janeiro" .. "Dezembro"
const QStringList &TiposMovimento(); // "Expedição", "Receção", "Devolução"

// The alias every statement of the library names.
inline QString DataBaseAlias()
{
    return QStringLiteral("Data_Base");
}

} // namespace korva::session
