#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace korva::ui {

enum class MessageKind { Warning, Information, Error, Confirmation };
enum class DialogButton { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// What a window asks of a message box.
struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    std::vector<DialogButton> buttons{DialogButton::OK};
    DialogButton defaultButton = DialogButton::OK;
};

struct SaveFileRequest {
    QString title;
    QString fileName; // proposed name
    QString filter;   // e.g. "Planilha (*.xlsx)"
    QString defaultSuffix;
};

// A line of text asked of the user (a name, say).
struct TextRequest {
    QString title;
    QString label;
    QString text; // proposed answer
};

// One dialog as a responder saw it (for tests and unattended runs).
struct DialogRecord {
    QString kind; // "warning", "information", "error", "confirmation", "save", "print", "text"
    QString title;
    QString text;
    std::vector<DialogButton> buttons;
};

// A message as an unattended run prints it, on one line:
// "dialog: KIND: TEXT", the text's line breaks turned into spaces.
QString dialogLine(const QString &kind, const QString &text);

// Answers dialogs. A start-up with windows installs the responder that shows
// real Qt dialogs (ui/QtDialogs.h, in the widget library); tests and
// unattended runs install a scripted one.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual DialogButton message(const MessageRequest &request, QWidget *parent) = 0;
    // The chosen file name, or empty when cancelled.
    virtual QString saveFile(const SaveFileRequest &request, QWidget *parent) = 0;
    // Lets the user set up the printer; false when cancelled.
    virtual bool print(QPrinter &printer, QWidget *parent) = 0;
    // The text typed, or a null string when cancelled.
    virtual QString askText(const TextRequest &request, QWidget *parent) = 0;
};

// Records every dialog and answers from a queue of scripted answers, or with
// the request's default button (OK for a print dialog, empty for a save dialog)
// when the queue is empty.
class ScriptedResponder : public DialogResponder {
public:
    std::vector<DialogRecord> records;
    std::vector<DialogButton> messageAnswers; // consumed front to back
    QStringList saveAnswers;                  // consumed front to back
    std::vector<bool> printAnswers;           // consumed front to back
    QStringList textAnswers;                  // consumed front to back; none: cancelled
    // Called for each record as it happens (e.g. to print it).
    std::function<void(const DialogRecord &)> onDialog;

    DialogButton message(const MessageRequest &request, QWidget *parent) override;
    QString saveFile(const SaveFileRequest &request, QWidget *parent) override;
    bool print(QPrinter &printer, QWidget *parent) override;
    QString askText(const TextRequest &request, QWidget *parent) override;
};

// The one way the system shows message boxes, save-file, printer and text
// dialogs. It needs no widgets itself: the responder decides what a request
// becomes.
class DialogService {
public:
    static DialogService &instance();

    // The run's responder; null restores the person's.
    void setResponder(std::shared_ptr<DialogResponder> responder);
    // What answers when the run sets nothing: the Qt dialogs once a start-up
    // with windows installed them; before that, each request's default answer.
    void setPersonResponder(std::shared_ptr<DialogResponder> responder);
    DialogResponder &responder();

    DialogButton message(const MessageRequest &request, QWidget *parent = nullptr);
    // Shortcuts: one OK button.
    void warning(const QString &text, QWidget *parent = nullptr);
    void information(const QString &text, QWidget *parent = nullptr);
    void error(const QString &text, QWidget *parent = nullptr);
    bool confirm(const QString &text, QWidget *parent = nullptr); // Yes / No, Yes is default
    QString saveFile(const SaveFileRequest &request, QWidget *parent = nullptr);
    bool print(QPrinter &printer, QWidget *parent = nullptr);
    QString askText(const TextRequest &request, QWidget *parent = nullptr);

    static QString kindName(MessageKind kind);    // "warning", ...
    static QString buttonCaption(DialogButton b); // in the active language

private:
    DialogService();
    std::shared_ptr<DialogResponder> m_personResponder;
    std::shared_ptr<DialogResponder> m_responder;
};

} // namespace korva::ui
