/*
 * Lays out exclusive radio buttons in a grid and reports the user's picks. A button's id in the
 * QButtonGroup is its index in the item list, so the index methods need no table of their own. The
 * handler hangs on idClicked, which setChecked does not emit.
 */
#include "ui/RadioGroup.h"
#include "ui/Application.h"
#include <QGridLayout>

namespace korva::ui {

RadioGroup::RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    m_group->setExclusive(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(0);
    const int cols = std::max(1, columns);
    // Rounded up: 7 items in 3 columns take (7 + 2) / 3 = 3 rows, and item 4 lands in row 1,
    // column 1. Without items rows is 0, but the loop that divides by it does not run.
    const int rows = (static_cast<int>(items.size()) + cols - 1) / cols;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        m_group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows); // items fill a column before the next
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) guarded([this] { OnClick(this); });
    });
}

int RadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: an exclusive group cannot uncheck its button directly.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons()) b->setChecked(false);
    m_group->setExclusive(true);
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int RadioGroup::count() const
{
    return static_cast<int>(m_group->buttons().size());
}

} // namespace korva::ui
