#pragma once
#include <QString>
#include <QWidget>
#include <vector>

namespace korva::ui {

class DBGrid;

// The footer row of a data grid: one cell under each visible column, laid over
// the bottom of the rows area. It follows the columns' widths and the
// horizontal scroll; a cell may summarise its column (the row count, shown
// with a number format).
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DBGrid *grid);

    // Shows the number of rows under the field's column; the display format is
    // a number pattern ("Total:,0" gives Total:1.234).
    void setCount(const QString &fieldName, const QString &displayFormat);
    // The text under the field's column; empty when it has no summary.
    QString text(const QString &fieldName) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Summary {
        QString fieldName;
        QString displayFormat;
    };
    const Summary *summaryOf(const QString &fieldName) const;

    DBGrid *m_grid;
    std::vector<Summary> m_summaries;
};

} // namespace korva::ui
