/*
 * Turns an exception into something the user can read. Translate sends ordinary errors to the
 * server for wording and shows the result through Exibe; errors marked CTB_ONLINE go through
 * ProcessaInconsistencias instead, and reach Exibe only if one of its steps failed. The raw text
 * is put in sMensagemTecnica before Exibe runs, because the copy command reads it while the dialog
 * is open. Two flags, m_showing and m_accounting, handle errors that arrive while an earlier one
 * is still being dealt with.
 */
#include "errors/U_Erro.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "errors/ServerMessage.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/Look.h"
#include "ui/PopupMenu.h"
#include "ui/SpeedButton.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <memory>

namespace korva::errors {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Any line break (CR LF, CR, LF) as one LF, the way the text box holds lines.
QString unifyLineBreaks(QString text)
{
    // The pair has to go first: replacing single CRs first would turn "a\r\nb" into two line
    // breaks and show a blank line.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Runs one anonymous block on the library's connection.
void executaBloco(const QStringList &linhas)
{
    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    // Each element must bring its own spacing: "BEGIN" and "  KORVA_FIS..." become "BEGIN
    // KORVA_FIS...", which would run together without the leading blanks.
    q.setSqlText(linhas.join(QString())); // joined with nothing between the lines
    q.execSQL();
}

// Owns a window created through the application object and releases it when
// the scope ends, also when the scope fails.
class Released {
public:
    explicit Released(QObject *window) : m_window(window) { ui::Application::instance().own(window); }
    ~Released() { ui::Application::instance().release(m_window); }
    // Not copyable, since a copy would release the same window a second time.
    Released(const Released &) = delete;
    Released &operator=(const Released &) = delete;

private:
    QObject *m_window;
};

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setCentredOnScreen(true);
    setFont(ui::msSansSerif());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Covers the whole window and is created first, so the icon, text box and button created later
    // are stacked above it.
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/errors/Erro_Fundo.png")));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(QPixmap(QStringLiteral(":/errors/Erro_Icone.png")));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(ui::msSansSerif());
    Memo1->setContextMenuPolicy(Qt::NoContextMenu); // PopupMenu1 instead of the editor's own
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memoPal.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(memoPal);

    SpeedButton1 = new ui::SpeedButton(QStringLiteral("SpeedButton1"), this);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setFont(ui::msSansSerif(11, true));
    ui::setNavy(SpeedButton1);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = [this](QObject *sender) { SpeedButton1Click(sender); };

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Copiarinformaestcnicas1 =
        PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"),
                            {}, [this](QObject *sender) { Copiarinformaestcnicas1Click(sender); });
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                                  [this](QObject *sender) { SpeedButton1Click(sender); });
    ui::setPopupMenu(Memo1, PopupMenu1);
    setTabOrder(Memo1, SpeedButton1);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::FormShow()
{
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    setModalResult(ui::mrOk);
}

QString TF_Erro::InformacoesTecnicas() const
{
    QStringList linhas{QStringLiteral("****** Mensagem Exibida ******")};
    const QString exibida = Memo1->toPlainText();
    // An empty message adds no line under its heading. Both texts are split at LF and joined again
    // with CR LF, so the clipboard gets one kind of line break whatever the source used.
    if (!exibida.isEmpty()) linhas << exibida.split(QLatin1Char('\n'));
    linhas << QString() << QStringLiteral("****** Mensagem Técnica ******");
    linhas << unifyLineBreaks(sMensagemTecnica).split(QLatin1Char('\n'));
    return linhas.join(kCrLf) + kCrLf;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    QGuiApplication::clipboard()->setText(InformacoesTecnicas());
}

void TF_Erro::Translate(const std::exception &E)
{
    const QString texto = exceptionMessage(E);
    if (m_showing) {
        // Raised while the dialog is on screen: no second dialog on top.
        sMensagemTecnica += kCrLf + texto;
        return;
    }
    // While the accounting steps run, a further CTB_ONLINE error takes the ordinary path below, so
    // the steps are not started again from within themselves.
    if (texto.contains(QLatin1String("CTB_ONLINE")) && !m_accounting) {
        const QStringList falhas = ProcessaInconsistencias(texto);
        if (falhas.isEmpty()) return;
        // The original error comes first, followed by one entry for each failed step. The user
        // sees the raw text here, without asking the server to word it.
        sMensagemTecnica = (QStringList{texto} + falhas).join(kCrLf);
        Exibe(texto);
        return;
    }
    sMensagemTecnica = texto;
    QString mensagem;
    try {
        mensagem = MensagemErro(texto);
    } catch (const std::exception &falha) {
        // The server cannot word it (connection gone, function missing).
        mensagem = texto;
        // The failed wording is kept next to the original error, so the copied information holds
        // both.
        sMensagemTecnica += kCrLf + exceptionMessage(falha);
    }
    Exibe(mensagem);
}

QString TF_Erro::MensagemErro(const QString &texto)
{
    return serverMessage(texto);
}

// Runs up to three steps in order: record the inconsistencies, list them, then clear them. Each
// goes through tenta, which turns an exception into an entry in falhas, so a failing step cannot
// prevent the clearing at the end.
QStringList TF_Erro::ProcessaInconsistencias(const QString &texto)
{
    QStringList falhas;
    auto tenta = [&falhas](auto &&passo) {
        try {
            passo();
            return true;
        } catch (const EAbort &) {
            // An abort counts as success: it leaves no text in falhas, and after the recording
            // step it still lets the listing run.
            return true;
        } catch (const std::exception &e) {
            falhas << exceptionMessage(e);
            return false;
        }
    };
    // Restored on every way out of the method, so a later accounting error is processed in full
    // again.
    const QScopedValueRollback<bool> accounting(m_accounting, true);
    const bool gravou = tenta([] {
        executaBloco({QStringLiteral("BEGIN"),
                      QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                      QStringLiteral("END;")});
    });
    // Skipped when recording failed; the failure is then reported by Translate through falhas.
    if (gravou) {
        tenta([this, &texto] {
            auto *listagem = new TF_ProcessarContabilizacaoInconsistencia();
            // Releases the listing when the lambda ends, by return or by exception, and so before
            // the clearing step runs.
            Released liberada(listagem);
            listagem->Q_Inconsistencia->close();
            // Closing first makes the query run afresh instead of keeping a result that was
            // already open.
            listagem->Q_Inconsistencia->open();
            // Leaves only this lambda; the clearing step still follows.
            if (listagem->Q_Inconsistencia->isEmpty()) return;
            if (m_unattended) ui::DialogService::instance().error(unifyLineBreaks(texto), this);
            else listagem->ShowModal();
        });
    }
    // Always: the server's state is reset and the table emptied.
    tenta([] {
        // The result of this last tenta is not needed, but a failure here still lands in falhas
        // and makes Translate open the dialog.
        executaBloco({QStringLiteral("BEGIN"),
                      QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                      QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;"), QStringLiteral("END;")});
    });
    return falhas;
}

void TF_Erro::Exibe(const QString &mensagem)
{
    // Filled before either way of showing, because the unattended branch and InformacoesTecnicas
    // both read the message back from the text box.
    Memo1->setPlainText(unifyLineBreaks(mensagem));
    // Set for as long as the message is displayed, so an error reaching Translate meanwhile is
    // appended to sMensagemTecnica and opens nothing.
    const QScopedValueRollback<bool> showing(m_showing, true);
    if (m_unattended) ui::DialogService::instance().error(Memo1->toPlainText(), this);
    else ShowModal();
}

} // namespace korva::errors
