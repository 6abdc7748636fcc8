/*
 * Passes each dialog request to the current responder and returns its answer. Two responders are
 * held: the person's, which is the fallback, and the run's, which is the one asked; they are the
 * same object until setResponder puts another in place. The scripted responder shows nothing: it
 * records the request, reports the record to onDialog, then takes the next queued answer or a
 * fixed default. The shortcuts for warnings, information, errors and confirmations are built on
 * message().
 */
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include <QRegularExpression>

namespace korva::ui {

DialogButton ScriptedResponder::message(const MessageRequest &r, QWidget *)
{
    records.push_back(DialogRecord{DialogService::kindName(r.kind), r.title, r.text, r.buttons});
    // The callback runs before the queue is read, so it can still add the answer to this very
    // dialog. Its argument refers into records and holds only until another record is added.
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
    // An empty queue means the save was cancelled.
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
    // Unlike the save and text dialogs, a print dialog without a queued answer counts as accepted.
    return true;
}

QString ScriptedResponder::askText(const TextRequest &r, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("text"), r.title, r.label, {}});
    if (onDialog) onDialog(records.back());
    if (!textAnswers.isEmpty()) return textAnswers.takeFirst();
    // The null string stands for a cancelled dialog, as distinct from an empty text that was
    // typed.
    return QString();
}

// Until a start-up with windows installs the dialogs a person answers, every
// request gets its default answer: a process without widgets has nobody to ask.
DialogService::DialogService()
    : m_personResponder(std::make_shared<ScriptedResponder>()), m_responder(m_personResponder)
{}

DialogService &DialogService::instance()
{
    // Created on the first call; the constructor gives it a scripted responder, so there is one to
    // ask from the start.
    static DialogService service;
    return service;
}

void DialogService::setResponder(std::shared_ptr<DialogResponder> responder)
{
    // Falling back to the person's responder keeps m_responder from being set to null here.
    m_responder = responder ? std::move(responder) : m_personResponder;
}

void DialogService::setPersonResponder(std::shared_ptr<DialogResponder> responder)
{
    // A responder set for the run (scripted, unattended) stays in place.
    if (m_responder == m_personResponder) m_responder = responder;
    // This assignment comes last because the comparison above needs the old person's responder to
    // tell whether the run has set its own.
    m_personResponder = std::move(responder);
}

DialogResponder &DialogService::responder()
{
    // The reference does not keep the responder alive: a later setResponder may destroy it. The
    // request methods hold a shared pointer of their own instead.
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
    // The answer is dropped, since OK is the only button. The title stays empty, leaving its
    // choice to the responder.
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
    // Any answer other than Yes counts as a refusal. A scripted responder with an empty queue
    // returns the default button, so here it confirms.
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
    // These words end up in DialogRecord::kind, so tests or output that compare them depend on the
    // exact spelling.
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Information: return QStringLiteral("information");
    case MessageKind::Error: return QStringLiteral("error");
    case MessageKind::Confirmation: return QStringLiteral("confirmation");
    }
    // Reached only by a value outside the listed kinds.
    return QString();
}

QString DialogService::buttonCaption(DialogButton b)
{
    return LanguageDispatcher::standardButtonCaption(b);
}

QString dialogLine(const QString &kind, const QString &text)
{
    // The pattern takes in the blanks around a break and any run of breaks, so "one  \r\n\r\n
    // two" becomes "one two" with a single space.
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    // Both arguments are filled in by one call, so a "%1" inside the message text is not taken for
    // a placeholder. The text is copied first because replace() changes its string in place.
    return QStringLiteral("dialog: %1: %2").arg(kind, QString(text).replace(breaks, QStringLiteral(" ")).trimmed());
}

} // namespace korva::ui
