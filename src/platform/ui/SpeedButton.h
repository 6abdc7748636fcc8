#pragma once
#include "ui/Focus.h"
#include <QToolButton>

namespace korva::ui {

// A flat tool-bar button that never takes the focus (so clicking it does not
// take the focus off the window's control). Its click handler can be read and
// replaced; a click by the user runs it through the application's guard.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(const QString &name, QWidget *parent = nullptr);

    NotifyEvent OnClick;
    // Runs OnClick directly (exceptions propagate), as code that performs a click does.
    void Click();
};

} // namespace korva::ui
