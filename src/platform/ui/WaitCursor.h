#pragma once
#include <QApplication>

namespace korva::ui {

// The hourglass over the whole application while it lives; the cursor comes
// back when it goes, also when the work in between fails.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace korva::ui
