#include "lookup/C_PesquisaGlobal.h"

namespace korva::lookup {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(705, 440);
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);
}

} // namespace korva::lookup
