/*
 * Holds result rows as one flat array of fixed-size cells in row order, with texts and byte arrays
 * kept in side pools that cells point to by index. A writer calls beginRow and then one append per
 * column, and nextCell moves the column cursor along. Text appends first compare with the last
 * text of the same column and reuse its pool entry when equal. setValue runs the same append code
 * on an existing cell by moving the cursor there for a moment.
 */
#include "db/RowSet.h"
#include <cstring>

namespace korva::db {

// The per-column caches get their size here and cell positions are computed from m_columns.size(),
// so the number of columns must not change through the non-const columns() afterwards.
RowSet::RowSet(std::vector<ColumnInfo> columns)
    : m_columns(std::move(columns)), m_lastUtf8(m_columns.size()), m_lastPool(m_columns.size(), -1)
{}

void RowSet::beginRow()
{
    ++m_rows;
    m_col = 0;
    // New cells start as KNull, so a column that is never appended in this row reads as null.
    m_cells.resize(static_cast<std::size_t>(m_rows) * m_columns.size());
}

RowSet::Cell &RowSet::nextCell()
{
    // With 3 columns, m_rows 2 and m_col 1 this gives cell 1 * 3 + 1 = 4. It also advances m_col,
    // which is why the text appenders read the column before calling it.
    return m_cells[static_cast<std::size_t>(m_rows - 1) * m_columns.size() + static_cast<std::size_t>(m_col++)];
}

std::uint32_t RowSet::poolText(int col, const QString &s)
{
    std::int64_t &last = m_lastPool[static_cast<std::size_t>(col)];
    // Nulls do not reset the cached index, so "A", null, "A" in one column still stores "A" once.
    if (last >= 0 && m_texts[static_cast<std::size_t>(last)] == s) return static_cast<std::uint32_t>(last);
    m_texts.push_back(s);
    last = static_cast<std::int64_t>(m_texts.size() - 1);
    // The raw bytes must follow the cached index, because appendTextUtf8 compares against them and
    // not against the QString.
    m_lastUtf8[static_cast<std::size_t>(col)] = s.toStdString();
    return static_cast<std::uint32_t>(last);
}

std::uint32_t RowSet::poolBytes(int, const QByteArray &b)
{
    m_bytes.push_back(b);
    return static_cast<std::uint32_t>(m_bytes.size() - 1);
}

void RowSet::appendNull()
{
    nextCell().kind = KNull;
}
void RowSet::appendDouble(double v)
{
    Cell &c = nextCell();
    c.kind = KDouble;
    c.num.d = v;
}
void RowSet::appendInt(std::int64_t v)
{
    Cell &c = nextCell();
    c.kind = KInt;
    c.num.i = v;
}
void RowSet::appendDate(double days)
{
    Cell &c = nextCell();
    c.kind = KDate;
    c.num.d = days;
}

void RowSet::appendText(const QString &s)
{
    const int col = m_col;
    const std::uint32_t idx = poolText(col, s);
    Cell &c = nextCell();
    c.kind = KText;
    c.pool = idx;
}

void RowSet::appendTextUtf8(const char *data, int size)
{
    const auto col = static_cast<std::size_t>(m_col);
    std::int64_t &last = m_lastPool[col];
    std::string &lastRaw = m_lastUtf8[col];
    std::uint32_t idx;
    // Equal raw bytes mean equal text, so the entry is reused without a UTF-8 conversion.
    if (last >= 0 && lastRaw.size() == static_cast<std::size_t>(size)
        && std::memcmp(lastRaw.data(), data, lastRaw.size()) == 0) {
        idx = static_cast<std::uint32_t>(last);
    } else {
        m_texts.push_back(QString::fromUtf8(data, size));
        last = static_cast<std::int64_t>(m_texts.size() - 1);
        lastRaw.assign(data, static_cast<std::size_t>(size));
        idx = static_cast<std::uint32_t>(last);
    }
    Cell &c = nextCell();
    c.kind = KText;
    c.pool = idx;
}

void RowSet::appendBytes(const QByteArray &b)
{
    const std::uint32_t idx = poolBytes(m_col, b);
    Cell &c = nextCell();
    c.kind = KBytes;
    c.pool = idx;
}

void RowSet::append(const Variant &v)
{
    // The order decides the stored kind: dates are tested before the numeric kinds, and whatever
    // no test claims is stored as text. Booleans are stored as integers, so value() returns them
    // as Int64.
    if (v.isNullOrEmpty()) appendNull();
    else if (v.isDate()) appendDate(v.rawDouble());
    else if (v.isIntegral() || v.type() == VarType::Boolean) appendInt(v.rawInt());
    else if (v.isNumeric()) appendDouble(v.rawDouble());
    else if (v.isBytes()) appendBytes(v.toBytes());
    else appendText(v.toString());
}

Variant RowSet::value(int row, int col) const
{
    const Cell &c = m_cells[static_cast<std::size_t>(row) * m_columns.size() + static_cast<std::size_t>(col)];
    switch (c.kind) {
    case KNull: return Variant::null();
    case KDouble: return Variant::fromDouble(c.num.d);
    case KInt: return Variant::fromInt64(c.num.i);
    case KDate: return Variant::fromDateTime(DateTime(c.num.d));
    case KText: return Variant::fromString(m_texts[c.pool]);
    case KBytes: return Variant::fromBytes(m_bytes[c.pool]);
    }
    return Variant::null();
}

bool RowSet::isNull(int row, int col) const
{
    return m_cells[static_cast<std::size_t>(row) * m_columns.size() + static_cast<std::size_t>(col)].kind == KNull;
}

void RowSet::setValue(int row, int col, const Variant &v)
{
    // nextCell works on row m_rows - 1, so row + 1 makes it hit the wanted row. The real cursor is
    // put back afterwards so that appending can go on.
    const int savedRows = m_rows, savedCol = m_col;
    m_rows = row + 1;
    m_col = col;
    // Cached edits never share a pool entry with neighbours.
    m_lastPool[static_cast<std::size_t>(col)] = -1;
    append(v);
    m_rows = savedRows;
    m_col = savedCol;
}

std::size_t RowSet::approximateBytes() const
{
    // Capacities are counted rather than sizes, and QString takes two bytes a character. Pool
    // entries that setValue has replaced still count.
    std::size_t n = m_cells.capacity() * sizeof(Cell);
    for (const QString &s : m_texts) n += sizeof(QString) + static_cast<std::size_t>(s.capacity()) * 2;
    for (const QByteArray &b : m_bytes) n += sizeof(QByteArray) + static_cast<std::size_t>(b.capacity());
    return n;
}

} // namespace korva::db
