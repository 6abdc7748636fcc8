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

bool hasTimeOfDay(double days)
{
    return days != std::floor(days);
}

// Characters a number takes as its format shows it, roughly: sign, digits
// with their thousands separators, decimals.
int shownWidth(double v, const QString &format)
{
    const double a = std::fabs(v);
    int digits = 1;
    for (double w = std::floor(a); w >= 10 && digits < 16; w /= 10) ++digits;
    int width = digits + (v < 0 ? 1 : 0);
    if (format.contains(QLatin1Char(','))) width += (digits - 1) / 3;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype decimals = 0;
        while (point + 1 + decimals < format.size() && format.at(point + 1 + decimals) == QLatin1Char('0')) ++decimals;
        width += 1 + int(decimals);
    } else if (format.isEmpty() && a != std::floor(a)) {
        width += 5;
    }
    return width;
}

struct Handle {
    lxw_workbook *wb = nullptr;
    ~Handle()
    {
        if (wb) lxw_workbook_free(wb);
    }
};

} // namespace

GroupedSheet::GroupedSheet(QString name, std::vector<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{}

int GroupedSheet::contentLevel() const
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
        if (it->outlined) return std::min(it->level + 1, kMaxOutlineLevel);
    return 0;
}

void GroupedSheet::beginGroup()
{
    m_open.push_back({rowCount(), false, contentLevel()});
}

void GroupedSheet::addHeading(const QString &text)
{
    if (m_open.empty()) return;
    Group &g = m_open.back();
    m_rows.push_back({Kind::Heading, g.level, text, {}, {}});
    g.outlined = true;
    g.firstRow = rowCount();
}

void GroupedSheet::addDetail(const std::vector<Variant> &values)
{
    m_rows.push_back({Kind::Detail, contentLevel(), {}, values, {}});
}

std::vector<GroupedSheet::Sum> GroupedSheet::sums(const std::vector<int> &columns, int firstRow) const
{
    std::vector<Sum> out;
    const int lastRow = rowCount() - 1;
    for (const int c : columns) {
        double value = 0;
        for (int r = std::max(firstRow, 1); r <= lastRow; ++r) {
            const Row &row = m_rows[std::size_t(r - 1)];
            if (row.kind != Kind::Detail || c >= int(row.cells.size())) continue;
            const Variant &v = row.cells[std::size_t(c)];
            if (v.isNumeric()) value += v.toDouble();
        }
        out.push_back({c, firstRow, lastRow, value});
    }
    return out;
}

void GroupedSheet::addSubtotal(const QString &label, const std::vector<int> &columns)
{
    if (m_open.empty()) return;
    const Group &g = m_open.back();
    std::vector<Sum> s = sums(columns, g.firstRow);
    m_rows.push_back({Kind::Subtotal, g.outlined ? g.level : contentLevel(), label, {}, std::move(s)});
}

void GroupedSheet::endGroup()
{
    if (!m_open.empty()) m_open.pop_back();
}

void GroupedSheet::addTotal(const QString &label, const std::vector<int> &columns)
{
    std::vector<Sum> s = sums(columns, 1);
    m_rows.push_back({Kind::Total, 0, label, {}, std::move(s)});
}

void GroupedSheet::addNote(const QString &text)
{
    m_rows.push_back({Kind::Note, contentLevel(), text, {}, {}});
}

void GroupedSheet::write(const QString &path) const
{
    std::optional<AtomicFile> out;
    try {
        out.emplace(path);
    } catch (const Exception &e) {
        throw WriteError(e.message());
    }
    Handle h;
    h.wb = workbook_new(QFile::encodeName(out->tempPath()).constData());
    if (!h.wb) throw Exception(failure(path, QStringLiteral("memória insuficiente")));
    const QByteArray sheetName = m_name.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(h.wb, sheetName.constData());
    if (!ws) throw Exception(failure(path, QStringLiteral("planilha \"%1\" não criada").arg(m_name)));

    lxw_format *bold = workbook_add_format(h.wb);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(h.wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(h.wb);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm");
    // Each column's format, plain and bold (for its subtotals).
    std::vector<lxw_format *> plain, strong;
    for (const Column &c : m_columns) {
        lxw_format *p = nullptr;
        lxw_format *b = bold;
        if (!c.numberFormat.isEmpty()) {
            const QByteArray f = c.numberFormat.toUtf8();
            p = workbook_add_format(h.wb);
            format_set_num_format(p, f.constData());
            b = workbook_add_format(h.wb);
            format_set_num_format(b, f.constData());
            format_set_bold(b);
        }
        plain.push_back(p);
        strong.push_back(b);
    }

    lxw_error e = LXW_NO_ERROR;
    auto check = [&](int row) {
        if (e != LXW_NO_ERROR)
            throw Exception(failure(path, QStringLiteral("linha %1: %2").arg(row + 1).arg(lxw_strerror(e))));
    };
    const auto lastColumn = lxw_col_t(std::max<std::size_t>(m_columns.size(), 1) - 1);
    std::vector<int> widths(m_columns.size(), 0);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const QByteArray heading = m_columns[c].heading.toUtf8();
        e = worksheet_write_string(ws, 0, lxw_col_t(c), heading.constData(), bold);
        check(0);
        widths[c] = int(m_columns[c].heading.size());
    }

    // Outline buttons stand on the headings, above their groups.
    worksheet_outline_settings(ws, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        const auto row = lxw_row_t(i + 1);
        lxw_row_col_options options{};
        options.level = uint8_t(r.level);
        e = worksheet_set_row_opt(ws, row, LXW_DEF_ROW_HEIGHT, nullptr, &options);
        check(int(row));
        switch (r.kind) {
        case Kind::Heading:
        case Kind::Note: {
            const QByteArray text = r.text.toUtf8();
            e = worksheet_write_string(ws, row, 0, text.constData(), r.kind == Kind::Heading ? bold : nullptr);
            break;
        }
        case Kind::Detail:
            for (std::size_t c = 0; c < r.cells.size() && c < m_columns.size() && e == LXW_NO_ERROR; ++c) {
                const Variant &v = r.cells[c];
                const auto col = lxw_col_t(c);
                if (v.isNullOrEmpty()) continue;
                if (v.isDate()) {
                    const double days = v.toDateTime().days();
                    lxw_format *f = plain[c] ? plain[c] : hasTimeOfDay(days) ? dateTimeFormat : dateFormat;
                    e = worksheet_write_number(ws, row, col, days, f);
                    const int shown = plain[c] ? int(m_columns[c].numberFormat.size()) : hasTimeOfDay(days) ? 16 : 10;
                    widths[c] = std::max(widths[c], shown);
                } else if (v.isNumeric()) {
                    e = worksheet_write_number(ws, row, col, v.toDouble(), plain[c]);
                    widths[c] = std::max(widths[c], shownWidth(v.toDouble(), m_columns[c].numberFormat));
                } else {
                    const QString s = v.toString();
                    const QByteArray text = s.toUtf8();
                    e = worksheet_write_string(ws, row, col, text.constData(), nullptr);
                    widths[c] = std::max(widths[c], int(s.size()));
                }
            }
            break;
        case Kind::Subtotal:
        case Kind::Total: {
            const QByteArray label = r.text.toUtf8();
            e = worksheet_write_string(ws, row, 0, label.constData(), bold);
            for (const Sum &s : r.sums) {
                if (e != LXW_NO_ERROR || s.column < 0 || s.column >= int(m_columns.size())) continue;
                // Always a range, also over one row, so that the formula reads the same in every group.
                char first[LXW_MAX_CELL_NAME_LENGTH], last[LXW_MAX_CELL_NAME_LENGTH];
                const auto col = lxw_col_t(s.column);
                lxw_rowcol_to_cell(first, lxw_row_t(std::min(s.firstRow, s.lastRow)), col);
                lxw_rowcol_to_cell(last, lxw_row_t(s.lastRow), col);
                const QByteArray formula = QByteArray("=SUBTOTAL(9,") + first + ':' + last + ')';
                e = worksheet_write_formula_num(ws, row, col, formula.constData(), strong[std::size_t(s.column)],
                                                s.value);
                widths[std::size_t(s.column)] = std::max(
                    widths[std::size_t(s.column)], shownWidth(s.value, m_columns[std::size_t(s.column)].numberFormat));
            }
            break;
        }
        }
        check(int(row));
    }

    for (std::size_t c = 0; c < widths.size(); ++c) {
        // Room for the filter's button beside the heading.
        const double width = std::clamp(widths[c] + 3.0, kMinWidth, kMaxWidth);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);
    e = worksheet_autofilter(ws, 0, 0, lxw_row_t(m_rows.size()), lastColumn);
    check(0);

    errno = 0;
    const lxw_error closed = workbook_close(h.wb);
    const int systemError = errno;
    h.wb = nullptr; // closing frees it, also on failure
    if (closed != LXW_NO_ERROR)
        throw WriteError(failure(path, systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                                                   : QString::fromUtf8(lxw_strerror(closed))));
    try {
        out->commit();
    } catch (const Exception &f) {
        throw WriteError(f.message());
    }
}

} // namespace korva::xlsx
