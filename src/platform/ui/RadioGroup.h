#pragma once
#include "ui/Focus.h"
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace korva::ui {

// A captioned box of radio buttons laid out in columns, one of which is
// selected (ItemIndex, -1 for none). OnClick runs, through the application's
// guard, each time the user picks an item; setting ItemIndex from code does not
// run it.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;
    int count() const;

    NotifyEvent OnClick;

private:
    QButtonGroup *m_group;
};

} // namespace korva::ui
