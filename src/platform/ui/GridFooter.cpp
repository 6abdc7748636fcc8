/*
 * Draws a strip of sunken cells aligned with a grid's columns and writes a formatted row count in
 * those that have a summary. Header, scroll bar and model signals merely request a repaint; column
 * positions, field names and the count are read afresh while painting, so there is no copy to keep
 * in step.
 */
#include "ui/GridFooter.h"
#include "core/Convert.h"
#include "ui/DBGrid.h"
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>

namespace korva::ui {

GridFooter::GridFooter(DBGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QHeaderView *header = grid->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(grid->queryModel(), &QAbstractItemModel::modelReset, this, repaint);
}

void GridFooter::setCount(const QString &fieldName, const QString &displayFormat)
{
    for (Summary &s : m_summaries) {
        if (s.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            s.displayFormat = displayFormat;
            update();
            return;
        }
    }
    m_summaries.push_back({fieldName, displayFormat});
    update();
}

const GridFooter::Summary *GridFooter::summaryOf(const QString &fieldName) const
{
    for (const Summary &s : m_summaries)
        if (s.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QString GridFooter::text(const QString &fieldName) const
{
    const Summary *s = summaryOf(fieldName);
    return s ? formatFloat(s->displayFormat, m_grid->queryModel()->rowCount()) : QString();
}

QSize GridFooter::sizeHint() const
{
    // With a font 16 pixels high this gives 24: the box inset takes 2 and the panel edge 1 at both
    // top and bottom, leaving 18 for the text.
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *header = m_grid->horizontalHeader();
    const db::Query *q = m_grid->query();
    const QStringList fields = q && q->isActive() ? q->fieldNames() : QStringList();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        // The viewport position already includes the horizontal scroll. A section at 100, 80 wide,
        // covers 100 to 179, its box 102 to 177 and its text 105 to 174.
        const QRect cell(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
        if (cell.right() < 0 || cell.left() > width()) continue;
        const QRect box = cell.adjusted(2, 2, -2, -2);
        qDrawShadePanel(&p, box, palette(), true, 1);
        // Fields pair with columns by logical index, so a moved column keeps its text. Without an
        // active query the list is empty and just the panels are drawn.
        if (logical >= fields.size()) continue;
        const QString shown = text(fields[logical]);
        if (!shown.isEmpty()) p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, shown);
    }
}

} // namespace korva::ui
