/*
 * Answers the dialog service's requests with modal Qt dialogs. installQtDialogs hands a shared
 * responder to DialogService, and ensureQtApplication calls it once an application object exists,
 * since widgets cannot be made without one. Each method builds its dialog on the stack, runs it
 * with exec() and turns the outcome into the service's terms: a button, a path, a yes or no, or a
 * text.
 */
#include "ui/QtDialogs.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace korva::ui {

namespace {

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
        // Buttons added by caption have no standard id, so these pairs lead from the clicked one
        // back to its DialogButton.
        std::vector<std::pair<QAbstractButton *, DialogButton>> map;
        for (DialogButton b : r.buttons) {
            // With a single Cancel or No among several buttons, its RejectRole lets Qt take it as
            // the button Escape presses.
            QAbstractButton *qb = box.addButton(
                DialogService::buttonCaption(b),
                b == DialogButton::Cancel || b == DialogButton::No ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            if (b == r.defaultButton) box.setDefaultButton(static_cast<QPushButton *>(qb));
            map.emplace_back(qb, b);
        }
        box.exec();
        for (const auto &[qb, b] : map)
            if (box.clickedButton() == qb) return b;
        // Reached when the clicked button is not among the pairs; the answer is Cancel even if the
        // request did not offer it.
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
        // Cancelling gives a null string; accepting gives the text as it stands, even when it is
        // empty.
        return dlg.exec() == QDialog::Accepted ? dlg.textValue() : QString();
    }
};

} // namespace

void installQtDialogs()
{
    // One responder serves the whole process, so repeated calls install the same object again.
    static const std::shared_ptr<DialogResponder> dialogs = std::make_shared<QtResponder>();
    DialogService::instance().setPersonResponder(dialogs);
}

// Declared with the application object, which needs no widgets; defined here
// because the application it makes is a widget application.
void Application::ensureQtApplication()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps a reference to argc and the argv pointer, so both must live as long
        // as it does; hence the statics.
        static int argc = 1;
        static char name[] = "korva";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    installQtDialogs();
}

} // namespace korva::ui
