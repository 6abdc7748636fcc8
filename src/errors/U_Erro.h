#pragma once
#include <QDialog>
#include <exception>

namespace korva::errors {

// The application's error dialog. Translate is the library's exception handler.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    void Translate(const std::exception &e);
};

} // namespace korva::errors
