/*
 * Keeps typed cells in memory and streams them to an xlsx file through libxlsxwriter. The setters
 * reach their cell through at(), which checks the address and grows the sheet, and report to
 * noteWidth() how wide the content is. Text bytes sit in one string per sheet, and a text cell
 * holds only an offset and a length into it. write() goes through the sheets, fixes the column
 * widths, sends the rows in ascending order to a temporary file, closes the writer and commits the
 * file last.
 */
#include "xlsx/Workbook.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <xlsxwriter.h>

namespace korva::xlsx {

namespace {

constexpr double kDefaultWidth = 8.43; // the spreadsheet applications' default column width
// Applies before write() adds 2 characters of padding, so a fitted column is at most 62 wide.
constexpr int kMaxFittedWidth = 60;
constexpr int kDateWidth = 10;     // "dd/mm/yyyy"
constexpr int kDateTimeWidth = 16; // "dd/mm/yyyy hh:mm"

void checkAddress(int col, int row)
{
    // Addresses count from zero, so the last valid cell is column 16383, row 1048575.
    if (col < 0 || col >= kMaxColumns || row < 0 || row >= kMaxRows)
        throw Exception(
            QStringLiteral("A célula (coluna %1, linha %2) está fora dos limites da planilha (%3 colunas, %4 linhas).")
                .arg(col)
                .arg(row)
                .arg(kMaxColumns)
                .arg(kMaxRows));
}

bool hasTimeOfDay(double days)
{
    // The whole part is the day and the fraction the time: 45000.5 is noon, 45000.0 a plain date.
    // A time of exactly midnight therefore counts as no time of day.
    return days != std::floor(days);
}

// Characters a number takes in a general format, roughly: sign, whole digits,
// and a few decimals when it has a fraction.
int numberWidth(double v)
{
    const double a = std::fabs(v);
    int w = v < 0 ? 1 : 0;
    // The negated test also catches NaN, for which every comparison is false. NaN, infinity and
    // huge values must leave here, because casting them to int64 below would be undefined.
    if (!(a < 1e15)) return w + 12;
    auto whole = static_cast<std::int64_t>(a);
    // Starts at 1 so that zero, and a value such as 0.5, still counts one whole digit.
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    w += digits;
    // A flat allowance for the separator and decimals: -1234.5 gives 1 + 4 + 5 = 10.
    if (a != std::floor(a)) w += 5;
    return w;
}

// A text cut to the format's limit without splitting a character.
QByteArray limitedUtf8(const QString &s)
{
    QByteArray b = s.toUtf8();
    if (b.size() > kMaxTextBytes) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx. Stepping back over
        // them puts the cut in front of a whole character: if a two-byte one occupies positions
        // 32766 and 32767, end moves to 32766 and both bytes go.
        qsizetype end = kMaxTextBytes;
        while (end > 0 && (static_cast<unsigned char>(b.at(end)) & 0xC0) == 0x80) --end;
        b.truncate(end);
    }
    return b;
}

QString writeError(const QString &path, const QString &why)
{
    return QStringLiteral("Não foi possível gravar a planilha \"%1\": %2").arg(QDir::toNativeSeparators(path), why);
}

QString lxwError(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Frees a workbook that is not closed (closing writes the file).
struct WorkbookHandle {
    lxw_workbook *wb = nullptr;
    ~WorkbookHandle()
    {
        // Covers the exits by exception between opening and closing. write() sets wb to null after
        // workbook_close(), so the workbook is not freed twice.
        if (wb) lxw_workbook_free(wb);
    }
};

} // namespace

// ---------------------------------------------------------------- Sheet

Sheet::Cell &Sheet::at(int col, int row)
{
    // Comes before any growth, so a refused address leaves the sheet as it was and the casts to
    // size_t never see a negative number.
    checkAddress(col, row);
    if (row >= rowCount()) {
        // Rows are usually as wide as the one before.
        const std::size_t width = m_rows.empty() ? 0 : m_rows.back().size();
        // Skipped rows are created without cells: setting row 9 of an empty sheet also makes rows
        // 0 to 8. The width had to be read before this, because back() now means the new row.
        m_rows.resize(static_cast<std::size_t>(row) + 1);
        // Only sets memory aside; the row's size stays 0, so columnCount() does not count the
        // reserved cells.
        m_rows.back().reserve(width);
    }
    std::vector<Cell> &cells = m_rows[static_cast<std::size_t>(row)];
    // Cells skipped on the left stay Blank. Growing can move the row's cells, so a reference
    // obtained earlier must not be kept across another call for the same row.
    if (col >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(col) + 1);
    return cells[static_cast<std::size_t>(col)];
}

// The figure never shrinks when a long value is overwritten by a short one; only clear() resets
// it.
void Sheet::noteWidth(int col, int characters)
{
    if (col >= static_cast<int>(m_contentWidth.size())) m_contentWidth.resize(static_cast<std::size_t>(col) + 1, 0);
    int &w = m_contentWidth[static_cast<std::size_t>(col)];
    if (characters > w) w = characters;
}

void Sheet::setNumber(int col, int row, double value)
{
    Cell &c = at(col, row);
    c.type = CellType::Number;
    c.v.number = value;
    noteWidth(col, numberWidth(value));
}

void Sheet::setInteger(int col, int row, std::int64_t value)
{
    Cell &c = at(col, row);
    c.type = CellType::Integer;
    c.v.integer = value;
    noteWidth(col, numberWidth(static_cast<double>(value)));
}

void Sheet::setDateTime(int col, int row, DateTime value)
{
    Cell &c = at(col, row);
    c.type = CellType::DateTime;
    c.v.number = value.days();
    // write() picks the number format with the same test, so the width noted here matches the
    // format used there.
    noteWidth(col, hasTimeOfDay(value.days()) ? kDateTimeWidth : kDateWidth);
}

void Sheet::setText(int col, int row, const QString &value)
{
    Cell &c = at(col, row);
    const auto i = static_cast<std::size_t>(col);
    if (i >= m_lastText.size()) {
        m_lastText.resize(i + 1);
        m_lastTextCell.resize(i + 1);
    }
    // The type test keeps a fresh slot from matching: its default QString equals an empty value,
    // and the cell would be copied as Blank instead of Text. The comparison uses the uncut value,
    // so long texts that differ only after the cut are stored separately.
    if (m_lastTextCell[i].type == CellType::Text && m_lastText[i] == value) {
        c = m_lastTextCell[i];
    } else {
        const QByteArray utf8 = limitedUtf8(value);
        c.type = CellType::Text;
        // An offset survives the reallocation of m_texts, where a pointer would not. After "abc"
        // and its terminator, the next text starts at offset 4.
        c.v.text.offset = static_cast<std::uint32_t>(m_texts.size());
        c.v.text.length = static_cast<std::uint32_t>(utf8.size());
        if (m_texts.size() + static_cast<std::size_t>(utf8.size()) + 1 > UINT32_MAX)
            throw Exception(QStringLiteral("A planilha \"%1\" tem texto demais para um arquivo.").arg(m_name));
        m_texts.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        m_texts.push_back('\0'); // the writer takes C strings
        m_lastText[i] = value;
        m_lastTextCell[i] = c;
    }
    // Counts UTF-16 units, not UTF-8 bytes, so accented letters do not widen the column. The cap
    // also keeps the cast to int in range.
    noteWidth(col, static_cast<int>(std::min<qsizetype>(value.size(), kMaxFittedWidth)));
}

// Unlike the setters, reading never raises for an address: anything outside the stored cells,
// negative indexes included, comes back as Blank.
CellValue Sheet::cell(int col, int row) const
{
    CellValue out;
    if (row < 0 || row >= rowCount()) return out;
    const std::vector<Cell> &cells = m_rows[static_cast<std::size_t>(row)];
    if (col < 0 || col >= static_cast<int>(cells.size())) return out;
    const Cell &c = cells[static_cast<std::size_t>(col)];
    out.type = c.type;
    switch (c.type) {
    case CellType::Number:
    case CellType::DateTime: out.number = c.v.number; break;
    case CellType::Integer: out.integer = c.v.integer; break;
    // A text longer than the limit comes back as setText() cut it.
    case CellType::Text: out.text = QString::fromUtf8(m_texts.data() + c.v.text.offset, c.v.text.length); break;
    case CellType::Blank: break;
    }
    return out;
}

Column &Sheet::column(int col)
{
    checkAddress(col, 0);
    const auto i = static_cast<std::size_t>(col);
    // Growing also creates the entries in between, so m_hasColumn tells them from those really
    // asked for: column(3) on a new sheet makes four entries and marks one. It can also move the
    // vector and leave earlier references dangling.
    if (i >= m_columns.size()) {
        m_columns.resize(i + 1);
        m_hasColumn.resize(i + 1, false);
    }
    m_hasColumn[i] = true;
    return m_columns[i];
}

const Column *Sheet::findColumn(int col) const
{
    // A negative col wraps to a huge index here, but the col >= 0 test stops the expression before
    // i is used.
    const auto i = static_cast<std::size_t>(col);
    return col >= 0 && i < m_hasColumn.size() && m_hasColumn[i] ? &m_columns[i] : nullptr;
}

int Sheet::columnCount() const
{
    std::size_t n = 0;
    // Rows differ in length, so every one is looked at; the cost grows with the row count.
    for (const auto &cells : m_rows) n = std::max(n, cells.size());
    return static_cast<int>(std::max(n, m_hasColumn.size()));
}

void Sheet::clear()
{
    m_rows.clear();
    m_columns.clear();
    m_hasColumn.clear();
    m_contentWidth.clear();
    m_texts.clear();
    m_lastText.clear();
    // These cells hold offsets into m_texts and must go with it, or a repeated text would point
    // into the emptied string.
    m_lastTextCell.clear();
}

// ---------------------------------------------------------------- Workbook

Workbook::Workbook()
{
    m_sheets.push_back(std::make_unique<Sheet>(defaultSheetName(1)));
}

Workbook::~Workbook() = default;

QString Workbook::defaultSheetName(int number)
{
    return QStringLiteral("Planilha%1").arg(number);
}

Sheet &Workbook::sheet(int index)
{
    if (index < 0 || index >= sheetCount())
        throw Exception(QStringLiteral("A pasta de trabalho não tem a planilha %1.").arg(index));
    return *m_sheets[static_cast<std::size_t>(index)];
}

const Sheet &Workbook::sheet(int index) const
{
    return const_cast<Workbook *>(this)->sheet(index);
}

Sheet &Workbook::addSheet()
{
    auto taken = [this](const QString &name) {
        // Sheet names that differ only in case clash in the xlsx format. With one sheet the search
        // starts at "Planilha2"; if that sheet was renamed "planilha2", the new one becomes
        // "Planilha3".
        return std::any_of(m_sheets.begin(), m_sheets.end(),
                           [&](const auto &s) { return s->name().compare(name, Qt::CaseInsensitive) == 0; });
    };
    int n = sheetCount() + 1;
    while (taken(defaultSheetName(n))) ++n;
    // Sheets are held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    m_sheets.push_back(std::make_unique<Sheet>(defaultSheetName(n)));
    return *m_sheets.back();
}

void Workbook::write(const QString &path) const
{
    if (path.isEmpty()) throw Exception(QStringLiteral("Não foi informado o arquivo da planilha."));
    // Declared before the workbook handle, so on an exception the writer is freed first and this
    // object is destroyed after it.
    std::optional<AtomicFile> out;
    try {
        out.emplace(path);
    } catch (const Exception &e) {
        throw WriteError(e.message());
    }
    // Rows go out in order, so the writer need not hold them a second time.
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so the loops below must keep rows
    // ascending.
    options.constant_memory = LXW_TRUE;
    WorkbookHandle h;
    h.wb = workbook_new_opt(QFile::encodeName(out->tempPath()).constData(), &options);
    if (!h.wb) throw Exception(writeError(path, QStringLiteral("memória insuficiente")));

    lxw_format *dateFormat = workbook_add_format(h.wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(h.wb);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm");

    for (const auto &sp : m_sheets) {
        const Sheet &s = *sp;
        const QByteArray name = s.name().toUtf8();
        // setName() accepts anything, so names that are too long, hold forbidden characters or
        // repeat another sheet's name surface here.
        if (lxw_error e = workbook_validate_sheet_name(h.wb, name.constData()))
            throw Exception(
                writeError(path, QStringLiteral("nome de planilha inválido \"%1\" (%2)").arg(s.name(), lxwError(e))));
        lxw_worksheet *ws = workbook_add_worksheet(h.wb, name.constData());
        if (!ws) throw Exception(writeError(path, QStringLiteral("planilha \"%1\" não criada").arg(s.name())));

        for (std::size_t c = 0; c < s.m_hasColumn.size(); ++c) {
            // A column never asked for through column() keeps the default width, however wide its
            // content.
            if (!s.m_hasColumn[c]) continue;
            double width = s.m_columns[c].width;
            if (width <= 0) {
                const int content = c < s.m_contentWidth.size() ? s.m_contentWidth[c] : 0;
                // Content of 20 characters gives 22, content of 3 gives the default 8.43, and
                // content of 60 gives 62.
                width = std::max(kDefaultWidth, std::min(content, kMaxFittedWidth) + 2.0);
            }
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_set_column(ws, col, col, width, nullptr);
        }

        const char *texts = s.m_texts.data();
        for (std::size_t r = 0; r < s.m_rows.size(); ++r) {
            const auto row = static_cast<lxw_row_t>(r);
            const std::vector<Sheet::Cell> &cells = s.m_rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Sheet::Cell &cell = cells[c];
                const auto col = static_cast<lxw_col_t>(c);
                lxw_error e = LXW_NO_ERROR;
                switch (cell.type) {
                case CellType::Blank: break;
                case CellType::Number: e = worksheet_write_number(ws, row, col, cell.v.number, nullptr); break;
                case CellType::Integer:
                    e = worksheet_write_number(ws, row, col, static_cast<double>(cell.v.integer), nullptr);
                    break;
                case CellType::DateTime:
                    // The cell holds the day count itself: the 1900 date system counts from the same day.
                    e = worksheet_write_number(ws, row, col, cell.v.number,
                                               hasTimeOfDay(cell.v.number) ? dateTimeFormat : dateFormat);
                    break;
                case CellType::Text:
                    // An empty text leaves no cell in the file, although cell() still reports it
                    // as Text.
                    if (cell.v.text.length > 0)
                        e = worksheet_write_string(ws, row, col, texts + cell.v.text.offset, nullptr);
                    break;
                }
                if (e != LXW_NO_ERROR)
                    throw Exception(writeError(
                        path, QStringLiteral("célula (coluna %1, linha %2): %3").arg(c).arg(r).arg(lxwError(e))));
            }
        }
    }

    // Clears any leftover value, so that a nonzero errno afterwards was set during the close.
    errno = 0;
    const lxw_error e = workbook_close(h.wb);
    const int systemError = errno; // what the file system said, when it refused
    h.wb = nullptr;                // closing frees it, also on failure
    if (e != LXW_NO_ERROR)
        throw WriteError(
            writeError(path, systemError ? QString::fromLocal8Bit(std::strerror(systemError)) : lxwError(e)));
    try {
        // Must follow the close, since until then the temporary file is not complete.
        out->commit();
    } catch (const Exception &failure) {
        throw WriteError(failure.message());
    }
}

} // namespace korva::xlsx
