#include "report/U_RPalletProducao.h"

namespace korva::report {

TF_RPalletProducao::TF_RPalletProducao(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RPalletProducao"));
    setWindowTitle(QStringLiteral("Relatório de Pallets e Produção"));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(572, 536);
    FormCreate(this);
}

} // namespace korva::report
