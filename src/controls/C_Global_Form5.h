#pragma once
#include "ui/Form.h"
#include "ui/SpeedButton.h"
#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace korva {

// The root of the library's ordinary windows: a white tool-bar strip across
// the top and no behaviour of its own. Descendants put their tool buttons in
// ToolBar1 and their controls in clientLayout(), below the strip.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QToolBar *ToolBar1;
    QFrame *Panel_Separator_1;
    QWidget *Bevel_Panel;

    static constexpr QSize kToolButtonSize{70, 26};
    // A flat button of the tool bar, kToolButtonSize, added after the others.
    ui::SpeedButton *addToolButton(const QString &name, const QString &caption, const QString &hint);

    QVBoxLayout *clientLayout() const { return m_client; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutToolBar();
    QVBoxLayout *m_client;
};

} // namespace korva
