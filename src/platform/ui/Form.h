#pragma once
#include "ui/Focus.h"
#include <QDialog>

namespace korva::ui {

class PopupMenu;

// Results of a modal window.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// The base of the library's windows. The same window can be shown modally
// (ShowModal returns the modal result) or modeless (Show). Enter and Esc do
// nothing by themselves (QDialog's default button and Esc-rejects are off);
// closing the window any other way ends a modal loop with mrCancel.
//
// Window events are virtual handlers, entered through the application's guard:
//  - creation: a window's creation handler is called at the end of its own
//    constructor, so a base class's creation handler has always run first;
//  - FormShow: each time the window is shown;
//  - FormKeyDown / FormKeyPress: with key preview on, each key before the
//    focused control sees it (see FocusManager); clear the key to consume it;
//  - FormDestroy: once, before the window goes. A class that overrides it calls
//    destroying() in its destructor (Form cannot reach an override from its own
//    destructor); a deferred delete (deleteLater) runs it before anything goes.
// An override of a window event calls the base class's handler first.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    int ShowModal();
    void Show();
    int modalResult() const { return m_modalResult; }
    // A result other than mrNone ends the modal loop of a modal window.
    void setModalResult(int result);

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Right-click anywhere a control has no menu of its own opens it, and its
    // shortcuts work in the whole window.
    PopupMenu *popupMenu() const;
    void setPopupMenu(PopupMenu *menu);

    // Opens centred on the screen (instead of over the parent window).
    void setCentredOnScreen(bool on) { m_centred = on; }

    QWidget *activeControl() const { return focusWidget(); }
    // With a control: gives it the focus. With nullptr ("active control
    // none"): runs the focused control's exit processing directly, so its
    // exceptions reach the caller, then takes the focus off it. Returns false
    // when a control kept the focus.
    bool setActiveControl(QWidget *control);

    // Moves the focus to the next (or previous) control in tab order.
    void selectNext(bool forward = true);

    void done(int result) override;
    void accept() override;
    void reject() override;

protected:
    virtual void FormShow() {}
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift)
    {
        Q_UNUSED(key)
        Q_UNUSED(shift)
    }
    virtual void FormKeyPress(QChar &key) { Q_UNUSED(key) }
    virtual void FormDestroy() {}
    void destroying();

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class FocusManager;
    int m_modalResult = mrNone;
    bool m_inModalLoop = false;
    bool m_keyPreview = false;
    bool m_centred = false;
    bool m_shownOnce = false;
    bool m_destroyed = false;
};

} // namespace korva::ui
