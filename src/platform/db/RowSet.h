#pragma once
#include "core/Variant.h"
#include "db/FieldType.h"
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace korva::db {

struct ColumnInfo {
    QString name; // as the server names it: upper case unless quoted
    FieldType type = FieldType::Unknown;
    int size = 0; // display width in characters (0: unknown)
};

// The rows of one result, held compactly: 16 bytes a cell, texts and blobs in a
// pool where a value equal to the same column's value in the row before is stored once.
class RowSet {
public:
    explicit RowSet(std::vector<ColumnInfo> columns = {});

    const std::vector<ColumnInfo> &columns() const { return m_columns; }
    std::vector<ColumnInfo> &columns() { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rows; }

    // Appending: beginRow, then one set* per column in order.
    void beginRow();
    void appendNull();
    void appendDouble(double v);
    void appendInt(std::int64_t v);
    void appendDate(double days);
    void appendText(const QString &s);
    // UTF-8 text; a value equal to the column's previous one is not converted again.
    void appendTextUtf8(const char *data, int size);
    void appendBytes(const QByteArray &b);
    void append(const Variant &v);

    Variant value(int row, int col) const;
    bool isNull(int row, int col) const;
    void setValue(int row, int col, const Variant &v); // for cached updates

    std::size_t approximateBytes() const;

private:
    enum Kind : std::uint8_t { KNull, KDouble, KInt, KDate, KText, KBytes };
    struct Cell {
        Kind kind = KNull;
        std::uint32_t pool = 0;
        union {
            double d;
            std::int64_t i;
        } num{0.0};
    };
    std::uint32_t poolText(int col, const QString &s);
    std::uint32_t poolBytes(int col, const QByteArray &b);
    Cell &nextCell();

    std::vector<ColumnInfo> m_columns;
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_bytes;
    std::vector<std::string> m_lastUtf8;  // per column: raw bytes of m_lastPool's text
    std::vector<std::int64_t> m_lastPool; // per column: pool index of the previous row's text, -1 if none
    int m_rows = 0;
    int m_col = 0;
};

} // namespace korva::db
