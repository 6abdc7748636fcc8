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
#include <memory>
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

    // Starts the file beside its target, with the heading row; each row goes
    // to the file as it is added, so the sheet holds one row at a time.
    // Raises xlsx::WriteError when the file cannot be started.
    GroupedSheet(const QString &path, const QString &name, std::vector<Column> columns);
    ~GroupedSheet(); // a sheet not finished leaves its target as it was
    GroupedSheet(const GroupedSheet &) = delete;
    GroupedSheet &operator=(const GroupedSheet &) = delete;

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

    int rowCount() const { return m_rowsWritten; } // with the heading row
    // Completes the file, which then replaces its target. Raises
    // xlsx::WriteError when a row or the file cannot be written.
    void finish();

private:
    struct Group {
        int firstRow; // the first sheet row after its start
        bool outlined = false;
        int level = 0;              // of its heading and subtotal rows
        std::vector<double> totals; // of its detail rows, by column
    };
    struct Sum {
        int column;
        int firstRow;
        double value;
    };
    struct File;

    int contentLevel() const;
    // Starts the next row at its outline level.
    int startRow(int level);
    void writeText(int row, const QString &text, bool bold);
    void writeSums(int row, const QString &label, const std::vector<Sum> &sums);
    void check(int row, int error) const;

    QString m_path;
    QString m_name;
    std::vector<Column> m_columns;
    std::vector<Group> m_open;
    std::vector<double> m_totals; // of every detail row, by column
    std::vector<int> m_widths;    // characters each column shows at most
    int m_rowsWritten = 0;
    std::unique_ptr<File> m_file;
};

} // namespace korva::xlsx
