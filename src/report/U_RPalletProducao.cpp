#include "report/U_RPalletProducao.h"

namespace korva::report {

TF_RPalletProducao::TF_RPalletProducao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RPalletProducao"));
    setWindowTitle(QStringLiteral("Relatório de Pallets e Produção"));
    setFixedSize(572, 536);
}

} // namespace korva::report
