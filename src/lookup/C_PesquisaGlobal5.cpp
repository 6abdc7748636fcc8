#include "lookup/C_PesquisaGlobal5.h"

namespace korva::lookup {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);
}

} // namespace korva::lookup
