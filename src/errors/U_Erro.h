#pragma once
#include "ui/Form.h"
#include <QString>
#include <QStringList>
#include <exception>

class QLabel;
class QPlainTextEdit;

namespace korva::ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace korva::ui

namespace korva::errors {

// The application's error dialog, one for the library's whole life. Translate,
// the library's exception handler, asks the server to word the error for the
// user and shows that, keeping the raw text as technical information the user
// can copy for support. An error of the server's on-line accounting (its text
// carries "CTB_ONLINE") lists the accounting inconsistencies instead.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    ui::SpeedButton *SpeedButton1;
    ui::PopupMenu *PopupMenu1;
    ui::MenuItem *Copiarinformaestcnicas1;
    ui::MenuItem *Fechar1;
    // The raw text of the error shown, and of whatever failed while handling it.
    QString sMensagemTecnica;

    // Never raises: when the server cannot word the error, or the accounting
    // steps fail, the raw text is shown. An error raised while the dialog is
    // on screen joins the technical information of the one shown.
    void Translate(const std::exception &E);
    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

    // What "Copiar informações técnicas" puts on the clipboard.
    QString InformacoesTecnicas() const;

    // Unattended runs: nothing waits for a person. The message goes to the
    // dialog service as an error box (which prints and answers it), and an
    // accounting error with inconsistencies reports its own text that way
    // instead of showing the listing.
    void setUnattended(bool on) { m_unattended = on; }
    bool isUnattended() const { return m_unattended; }

    // The server's wording of an error text (errors/ServerMessage.h); raises
    // when the server cannot give it.
    static QString MensagemErro(const QString &texto);

protected:
    void FormShow() override;

private:
    // The accounting steps; returns the texts of those that failed.
    QStringList ProcessaInconsistencias(const QString &texto);
    void Exibe(const QString &mensagem);

    bool m_showing = false;
    bool m_accounting = false;
    bool m_unattended = false;
};

} // namespace korva::errors
