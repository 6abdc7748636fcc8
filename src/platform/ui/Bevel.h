#pragma once
#include <QWidget>

namespace korva::ui {

// A sunken line along the bottom edge, as under the windows' tool-bar strips.
class BottomBevel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace korva::ui
