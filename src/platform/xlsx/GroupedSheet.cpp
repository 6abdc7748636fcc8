/*
 * Writes a grouped listing with libxlsxwriter into a temporary file and puts that in place at the
 * end. The constructor opens the workbook, prepares the column formats and writes the headings;
 * the add methods take their row from startRow; finish sets the widths, closes the workbook and
 * commits. Open groups form a stack, and a numeric detail value is added to the totals of each of
 * them, so that a subtotal can carry its result beside its formula. Rows must be written in order,
 * since constant-memory mode lets go of a row when the next one starts.
 */
#include "xlsx/GroupedSheet.h"
#include "core/AtomicFile.h"
#include "xlsx/Workbook.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <xlsxwriter.h>

namespace korva::xlsx {

namespace {

constexpr int kMaxOutlineLevel = 7; // what the format allows
constexpr double kMinWidth = 8.43;
constexpr double kMaxWidth = 60;

QString failure(const QString &path, const QString &why)
{
    return QStringLiteral("Não foi possível gravar a planilha \"%1\": %2").arg(QDir::toNativeSeparators(path), why);
}

// The whole part counts days and the fraction is the time: 45000.5 has a time of day, 45000.0 has
// none.
bool hasTimeOfDay(double days)
{
    return days != std::floor(days);
}

// Characters a number takes as its format shows it, roughly: sign, digits
// with their thousands separators, decimals.
int shownWidth(double v, const QString &format)
{
    // For -1234567.5 in "#,##0.000": 7 digits, 1 for the sign, (7 - 1) / 3 = 2 separators, then 1
    // + 3 for the point and decimals, 14 in all.
    const double a = std::fabs(v);
    int digits = 1;
    // The limit of 16 digits also ends the loop for infinity, which dividing by 10 never makes
    // smaller.
    for (double w = std::floor(a); w >= 10 && digits < 16; w /= 10) ++digits;
    int width = digits + (v < 0 ? 1 : 0);
    if (format.contains(QLatin1Char(','))) width += (digits - 1) / 3;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype decimals = 0;
        while (point + 1 + decimals < format.size() && format.at(point + 1 + decimals) == QLatin1Char('0')) ++decimals;
        width += 1 + int(decimals);
    } else if (format.isEmpty() && a != std::floor(a)) {
        // Without a format the number of decimals is not known; the point and a few digits get a
        // flat allowance.
        width += 5;
    }
    return width;
}

} // namespace

// The file being written, its formats by column.
struct GroupedSheet::File {
    std::optional<AtomicFile> out;
    lxw_workbook *wb = nullptr;
    lxw_worksheet *ws = nullptr;
    lxw_format *bold = nullptr, *dateFormat = nullptr, *dateTimeFormat = nullptr;
    std::vector<lxw_format *> plain, strong; // each column's, plain and bold (for its subtotals)
    // The body runs before the members are destroyed, so a workbook left open is freed before the
    // temporary file's owner goes.
    ~File()
    {
        if (wb) lxw_workbook_free(wb);
    }
};

GroupedSheet::GroupedSheet(const QString &path, const QString &name, std::vector<Column> columns)
    : m_path(path),
      m_name(name),
      m_columns(std::move(columns)),
      m_totals(m_columns.size(), 0.0),
      m_widths(m_columns.size(), 0),
      m_file(std::make_unique<File>())
{
    File &f = *m_file;
    try {
        f.out.emplace(path);
    } catch (const Exception &e) {
        throw WriteError(e.message());
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // each row goes to the file as the next one starts
    // The library is given the temporary path; the target is not touched before finish commits.
    f.wb = workbook_new_opt(QFile::encodeName(f.out->tempPath()).constData(), &options);
    if (!f.wb) throw WriteError(failure(path, QStringLiteral("memória insuficiente")));
    const QByteArray sheetName = m_name.toUtf8();
    f.ws = workbook_add_worksheet(f.wb, sheetName.constData());
    if (!f.ws) throw WriteError(failure(path, QStringLiteral("planilha \"%1\" não criada").arg(m_name)));
    f.bold = workbook_add_format(f.wb);
    format_set_bold(f.bold);
    f.dateFormat = workbook_add_format(f.wb);
    format_set_num_format(f.dateFormat, "dd/mm/yyyy");
    f.dateTimeFormat = workbook_add_format(f.wb);
    format_set_num_format(f.dateTimeFormat, "dd/mm/yyyy hh:mm");
    for (const Column &c : m_columns) {
        // A column without a number format keeps a null plain format: numbers then show as
        // general, and addDetail chooses the date format.
        lxw_format *p = nullptr;
        lxw_format *b = f.bold;
        if (!c.numberFormat.isEmpty()) {
            const QByteArray nf = c.numberFormat.toUtf8();
            p = workbook_add_format(f.wb);
            format_set_num_format(p, nf.constData());
            // A cell takes a single format object, so bold and the number format have to be joined
            // in a second one for the subtotals.
            b = workbook_add_format(f.wb);
            format_set_num_format(b, nf.constData());
            format_set_bold(b);
        }
        f.plain.push_back(p);
        f.strong.push_back(b);
    }
    // Outline buttons stand on the headings, above their groups.
    worksheet_outline_settings(f.ws, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    startRow(0);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const QByteArray heading = m_columns[c].heading.toUtf8();
        check(0, worksheet_write_string(f.ws, 0, lxw_col_t(c), heading.constData(), f.bold));
        m_widths[c] = int(m_columns[c].heading.size());
    }
}

GroupedSheet::~GroupedSheet() = default;

void GroupedSheet::check(int row, int error) const
{
    // Rows count from 0 here and from 1 in the message, as a spreadsheet shows them.
    if (error != LXW_NO_ERROR)
        throw WriteError(
            failure(m_path, QStringLiteral("linha %1: %2").arg(row + 1).arg(lxw_strerror(lxw_error(error)))));
}

int GroupedSheet::startRow(int level)
{
    // The counter moves on at once, so rowCount() is the index of the next row; beginGroup and
    // addHeading rely on that for firstRow.
    const int row = m_rowsWritten++;
    if (row == 0) return row;
    lxw_row_col_options options{};
    options.level = uint8_t(level);
    check(row, worksheet_set_row_opt(m_file->ws, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options));
    return row;
}

void GroupedSheet::writeText(int row, const QString &text, bool bold)
{
    const QByteArray utf8 = text.toUtf8();
    check(row, worksheet_write_string(m_file->ws, lxw_row_t(row), 0, utf8.constData(), bold ? m_file->bold : nullptr));
}

int GroupedSheet::contentLevel() const
{
    // The innermost group with a heading decides, and groups without one are passed over. With
    // headed groups at levels 0 and 1 open, details go to level 2; the level stops growing at 7.
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
        if (it->outlined) return std::min(it->level + 1, kMaxOutlineLevel);
    return 0;
}

void GroupedSheet::beginGroup()
{
    // The level is worked out before the group is on the stack, so it is that of the surrounding
    // content: 0 for an outermost group, 1 for one inside a headed outermost group.
    m_open.push_back({rowCount(), false, contentLevel(), std::vector<double>(m_columns.size(), 0.0)});
}

void GroupedSheet::addHeading(const QString &text)
{
    if (m_open.empty()) return;
    Group &g = m_open.back();
    writeText(startRow(g.level), text, true);
    g.outlined = true;
    // Moves the start past the heading: with the heading in row index 1, the group's range starts
    // at 2.
    g.firstRow = rowCount();
}

void GroupedSheet::addDetail(const std::vector<Variant> &values)
{
    File &f = *m_file;
    const int row = startRow(contentLevel());
    for (std::size_t c = 0; c < values.size() && c < m_columns.size(); ++c) {
        const Variant &v = values[c];
        const auto col = lxw_col_t(c);
        // A blank value writes no cell, but the row has already been started, so a wholly blank
        // line still takes up a row.
        if (v.isNullOrEmpty()) continue;
        if (v.isDate()) {
            const double days = v.toDateTime().days();
            lxw_format *fmt = f.plain[c] ? f.plain[c] : hasTimeOfDay(days) ? f.dateTimeFormat : f.dateFormat;
            check(row, worksheet_write_number(f.ws, lxw_row_t(row), col, days, fmt));
            // 10 and 16 are the lengths of dd/mm/yyyy and dd/mm/yyyy hh:mm; for a column with its
            // own format, the length of the format text serves as the estimate.
            const int shown = f.plain[c] ? int(m_columns[c].numberFormat.size()) : hasTimeOfDay(days) ? 16 : 10;
            m_widths[c] = std::max(m_widths[c], shown);
        } else if (v.isNumeric()) {
            const double d = v.toDouble();
            check(row, worksheet_write_number(f.ws, lxw_row_t(row), col, d, f.plain[c]));
            m_widths[c] = std::max(m_widths[c], shownWidth(d, m_columns[c].numberFormat));
            // What the subtotals over this row add up.
            m_totals[c] += d;
            // Each open group counts the value once, so an outer total covers the inner groups'
            // rows, matching a SUBTOTAL that skips nested subtotals.
            for (Group &g : m_open) g.totals[c] += d;
        } else {
            // Text adds nothing to the totals, just as SUBTOTAL passes over text cells.
            const QString text = v.toString();
            const QByteArray utf8 = text.toUtf8();
            check(row, worksheet_write_string(f.ws, lxw_row_t(row), col, utf8.constData(), nullptr));
            m_widths[c] = std::max(m_widths[c], int(text.size()));
        }
    }
}

// Each sum always a range, also over one row, so that the formula reads the same in every group.
void GroupedSheet::writeSums(int row, const QString &label, const std::vector<Sum> &sums)
{
    File &f = *m_file;
    writeText(row, label, true);
    const int lastRow = row - 1;
    for (const Sum &s : sums) {
        if (s.column < 0 || s.column >= int(m_columns.size())) continue;
        char first[LXW_MAX_CELL_NAME_LENGTH], last[LXW_MAX_CELL_NAME_LENGTH];
        const auto col = lxw_col_t(s.column);
        // With no rows since the heading, firstRow equals the formula's own row. The minimum pulls
        // it back to the row above, so the range neither runs backwards nor includes the formula:
        // heading at index 1 and subtotal at index 2 give C2:C2 for the third column.
        lxw_rowcol_to_cell(first, lxw_row_t(std::min(s.firstRow, lastRow)), col);
        lxw_rowcol_to_cell(last, lxw_row_t(lastRow), col);
        const QByteArray formula = QByteArray("=SUBTOTAL(9,") + first + ':' + last + ')';
        check(row, worksheet_write_formula_num(f.ws, lxw_row_t(row), col, formula.constData(),
                                               f.strong[std::size_t(s.column)], s.value));
        m_widths[std::size_t(s.column)] = std::max(m_widths[std::size_t(s.column)],
                                                   shownWidth(s.value, m_columns[std::size_t(s.column)].numberFormat));
    }
}

void GroupedSheet::addSubtotal(const QString &label, const std::vector<int> &columns)
{
    if (m_open.empty()) return;
    const Group &g = m_open.back();
    std::vector<Sum> sums;
    for (const int c : columns)
        if (c >= 0 && c < int(m_columns.size())) sums.push_back({c, std::max(g.firstRow, 1), g.totals[std::size_t(c)]});
    // A headed group's subtotal takes its heading's level, one less than its details until the
    // limit is reached. A group without a heading has no level of its own, so its subtotal stands
    // level with the details.
    writeSums(startRow(g.outlined ? g.level : contentLevel()), label, sums);
}

void GroupedSheet::endGroup()
{
    // Nothing is handed up to the outer group, because addDetail has already added each value
    // there.
    if (!m_open.empty()) m_open.pop_back();
}

void GroupedSheet::addTotal(const QString &label, const std::vector<int> &columns)
{
    std::vector<Sum> sums;
    for (const int c : columns)
        if (c >= 0 && c < int(m_columns.size())) sums.push_back({c, 1, m_totals[std::size_t(c)]});
    writeSums(startRow(0), label, sums);
}

void GroupedSheet::addNote(const QString &text)
{
    writeText(startRow(contentLevel()), text, false);
}

// Call it once and last: closing frees the workbook, and the add methods write through its
// worksheet.
void GroupedSheet::finish()
{
    File &f = *m_file;
    // Widths wait until here, when the longest content is known: 14 characters give 17, while 2
    // give 5, which is raised to 8.43.
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
        // Room for the filter's button beside the heading.
        const double width = std::clamp(m_widths[c] + 3.0, kMinWidth, kMaxWidth);
        worksheet_set_column(f.ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    worksheet_freeze_panes(f.ws, 1, 0);
    // The maximum keeps an empty column list from wrapping below zero; it gives column 0.
    const auto lastColumn = lxw_col_t(std::max<std::size_t>(m_columns.size(), 1) - 1);
    check(0, worksheet_autofilter(f.ws, 0, 0, lxw_row_t(m_rowsWritten - 1), lastColumn));

    // Cleared first, so that an old error is not reported as the cause of a failed close, and read
    // straight afterwards, before another call can change it.
    errno = 0;
    const lxw_error closed = workbook_close(f.wb);
    const int systemError = errno;
    f.wb = nullptr; // closing frees it, also on failure
    if (closed != LXW_NO_ERROR)
        throw WriteError(failure(m_path, systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                                                     : QString::fromUtf8(lxw_strerror(closed))));
    try {
        // Reached only after a successful close; a failure before this point leaves the target as
        // it was.
        f.out->commit();
    } catch (const Exception &e) {
        throw WriteError(e.message());
    }
}

} // namespace korva::xlsx
