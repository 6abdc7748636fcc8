#include "errors/U_Erro.h"
#include "core/Exceptions.h"
#include "ui/DialogService.h"

namespace korva::errors {

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    resize(479, 208);
}

void TF_Erro::Translate(const std::exception &e)
{
    const auto *k = dynamic_cast<const korva::Exception *>(&e);
    ui::DialogService::instance().error(k ? k->message() : QString::fromUtf8(e.what()), this);
}

} // namespace korva::errors
