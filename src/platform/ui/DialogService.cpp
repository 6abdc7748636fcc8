#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace korva::ui {

namespace {

// Real Qt dialogs.
class QtResponder : public DialogResponder {
public:
    DialogButton message(const MessageRequest &r, QWidget *parent) override
    {
        QMessageBox box(parent);
        switch (r.kind) {
        case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
        case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
        }
        box.setWindowTitle(r.title.isEmpty() ? LanguageDispatcher::standardCaption(r.kind) : r.title);
        box.setText(r.text);
        std::vector<std::pair<QAbstractButton *, DialogButton>> map;
        for (DialogButton b : r.buttons) {
            QAbstractButton *qb = box.addButton(
                DialogService::buttonCaption(b),
                b == DialogButton::Cancel || b == DialogButton::No ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            if (b == r.defaultButton) box.setDefaultButton(static_cast<QPushButton *>(qb));
            map.emplace_back(qb, b);
        }
        box.exec();
        for (const auto &[qb, b] : map)
            if (box.clickedButton() == qb) return b;
        return DialogButton::Cancel;
    }
    QString saveFile(const SaveFileRequest &r, QWidget *parent) override
    {
        QFileDialog dlg(parent, r.title, r.fileName, r.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().first();
    }
    bool print(QPrinter &printer, QWidget *parent) override
    {
        QPrintDialog dlg(&printer, parent);
        return dlg.exec() == QDialog::Accepted;
    }
    QString askText(const TextRequest &r, QWidget *parent) override
    {
        QInputDialog dlg(parent);
        dlg.setWindowTitle(r.title);
        dlg.setLabelText(r.label);
        dlg.setTextValue(r.text);
        dlg.setOkButtonText(DialogService::buttonCaption(DialogButton::OK));
        dlg.setCancelButtonText(DialogService::buttonCaption(DialogButton::Cancel));
        return dlg.exec() == QDialog::Accepted ? dlg.textValue() : QString();
    }
};

} // namespace

DialogButton ScriptedResponder::message(const MessageRequest &r, QWidget *)
{
    records.push_back(DialogRecord{DialogService::kindName(r.kind), r.title, r.text, r.buttons});
    if (onDialog) onDialog(records.back());
    if (!messageAnswers.empty()) {
        const DialogButton b = messageAnswers.front();
        messageAnswers.erase(messageAnswers.begin());
        return b;
    }
    return r.defaultButton;
}

QString ScriptedResponder::saveFile(const SaveFileRequest &r, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("save"), r.title, r.fileName, {}});
    if (onDialog) onDialog(records.back());
    if (!saveAnswers.isEmpty()) return saveAnswers.takeFirst();
    return QString();
}

bool ScriptedResponder::print(QPrinter &, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("print"), QString(), QString(), {}});
    if (onDialog) onDialog(records.back());
    if (!printAnswers.empty()) {
        const bool b = printAnswers.front();
        printAnswers.erase(printAnswers.begin());
        return b;
    }
    return true;
}

QString ScriptedResponder::askText(const TextRequest &r, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("text"), r.title, r.label, {}});
    if (onDialog) onDialog(records.back());
    if (!textAnswers.isEmpty()) return textAnswers.takeFirst();
    return QString();
}

DialogService::DialogService() : m_responder(std::make_shared<QtResponder>()) {}

DialogService &DialogService::instance()
{
    static DialogService service;
    return service;
}

void DialogService::setResponder(std::shared_ptr<DialogResponder> responder)
{
    m_responder = responder ? std::move(responder) : std::make_shared<QtResponder>();
}

DialogResponder &DialogService::responder()
{
    return *m_responder;
}

DialogButton DialogService::message(const MessageRequest &request, QWidget *parent)
{
    // Keep the responder alive even if a handler replaces it meanwhile.
    std::shared_ptr<DialogResponder> r = m_responder;
    return r->message(request, parent);
}

void DialogService::warning(const QString &text, QWidget *parent)
{
    message(MessageRequest{MessageKind::Warning, QString(), text, {DialogButton::OK}, DialogButton::OK}, parent);
}

void DialogService::information(const QString &text, QWidget *parent)
{
    message(MessageRequest{MessageKind::Information, QString(), text, {DialogButton::OK}, DialogButton::OK}, parent);
}

void DialogService::error(const QString &text, QWidget *parent)
{
    message(MessageRequest{MessageKind::Error, QString(), text, {DialogButton::OK}, DialogButton::OK}, parent);
}

QString DialogService::askText(const TextRequest &request, QWidget *parent)
{
    std::shared_ptr<DialogResponder> r = m_responder;
    return r->askText(request, parent);
}

bool DialogService::confirm(const QString &text, QWidget *parent)
{
    return message(MessageRequest{MessageKind::Confirmation,
                                  QString(),
                                  text,
                                  {DialogButton::Yes, DialogButton::No},
                                  DialogButton::Yes},
                   parent)
           == DialogButton::Yes;
}

QString DialogService::saveFile(const SaveFileRequest &request, QWidget *parent)
{
    std::shared_ptr<DialogResponder> r = m_responder;
    return r->saveFile(request, parent);
}

bool DialogService::print(QPrinter &printer, QWidget *parent)
{
    std::shared_ptr<DialogResponder> r = m_responder;
    return r->print(printer, parent);
}

QString DialogService::kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Information: return QStringLiteral("information");
    case MessageKind::Error: return QStringLiteral("error");
    case MessageKind::Confirmation: return QStringLiteral("confirmation");
    }
    return QString();
}

QString DialogService::buttonCaption(DialogButton b)
{
    return LanguageDispatcher::standardButtonCaption(b);
}

QString dialogLine(const QString &kind, const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QStringLiteral("dialog: %1: %2").arg(kind, QString(text).replace(breaks, QStringLiteral(" ")).trimmed());
}

} // namespace korva::ui
