/*
 * A flat, text-only button that sends a user's click through guarded to Click, which does nothing
 * while no OnClick is set.
 */
#include "ui/SpeedButton.h"
#include "ui/Application.h"

namespace korva::ui {

SpeedButton::SpeedButton(const QString &name, QWidget *parent) : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { guarded([this] { Click(); }); });
}

void SpeedButton::Click()
{
    if (OnClick) {
        const NotifyEvent handler = OnClick; // the handler may replace itself
        handler(this);
    }
}

} // namespace korva::ui
