#pragma once
// A listing written as a sheet that keeps its groups: a frozen heading row
// over the columns with an autofilter, group heading rows, detail rows,
// subtotal rows whose values are SUBTOTAL(9, ...) formulas over their group's
// rows and a grand total over every detail row. The formulas go out with the
// values they give, for readers that do not calculate; SUBTOTAL leaves out the
// subtotals nested in its range and the rows a filter hides. Each row carries
// the outline level of its group, so that a group collapses under its
// heading, leaving its heading and its subtotal in view.
#include "core/Variant.h"
#include <QString>
#include <vector>

namespace korva::xlsx {

class GroupedSheet {
public:
    struct Column {
        QString heading;
        // The spreadsheet's number format for numbers and dates
        // ("#,##0.000", "dd/mm/yyyy"); empty: general, or the date format.
        QString numberFormat;
    };

    GroupedSheet(QString name, std::vector<Column> columns);

    // A group starts: what follows, until its endGroup(), belongs to it. A
    // group with a heading row (addHeading) is a level of the outline; one
    // without is only the range of its subtotals.
    void beginGroup();
    // The heading row of the innermost group; makes the group a level.
    void addHeading(const QString &text);
    // A detail line, one value a column (fewer: the rest blank).
    void addDetail(const std::vector<Variant> &values);
    // A subtotal row of the innermost group, over its rows so far: its label
    // and the SUBTOTAL of each column given.
    void addSubtotal(const QString &label, const std::vector<int> &columns);
    void endGroup();
    // The grand total: its label and the SUBTOTAL over every row of each
    // column given.
    void addTotal(const QString &label, const std::vector<int> &columns);
    // A row with a line of text (a listing that found nothing says so).
    void addNote(const QString &text);

    int rowCount() const { return int(m_rows.size()) + 1; } // with the heading row
    // Writes the sheet as an xlsx file: complete or absent. Raises
    // xlsx::WriteError when the file cannot be written.
    void write(const QString &path) const;

private:
    enum class Kind { Heading, Detail, Subtotal, Total, Note };
    struct Sum {
        int column;
        int firstRow, lastRow; // sheet rows (0 is the heading row); empty when first > last
        double value;
    };
    struct Row {
        Kind kind;
        int level;
        QString text;               // heading, label, note
        std::vector<Variant> cells; // detail
        std::vector<Sum> sums;      // subtotal, total
    };
    struct Group {
        int firstRow; // the first sheet row after its start
        bool outlined = false;
        int level = 0; // of its heading and subtotal rows
    };
    int contentLevel() const;
    std::vector<Sum> sums(const std::vector<int> &columns, int firstRow) const;

    QString m_name;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::vector<Group> m_open;
};

} // namespace korva::xlsx
