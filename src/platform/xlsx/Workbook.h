#pragma once
#include "core/Exceptions.h"
// An in-memory workbook of typed cells, written to an xlsx file in one pass.
// Cells are addressed by zero-based column and row, in any order; the whole
// workbook stays in memory until write().
#include "core/DateTime.h"
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva::xlsx {

enum class CellType : std::uint8_t { Blank, Number, Integer, DateTime, Text };

// Limits of the xlsx format.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextBytes = 32767; // a longer text is cut at a character boundary

// A cell as read back from a sheet.
struct CellValue {
    CellType type = CellType::Blank;
    double number = 0.0;      // Number, DateTime (days since 30/12/1899)
    std::int64_t integer = 0; // Integer
    QString text;             // Text
};

// A column's entry. Its width is in characters; 0 fits the column to what it
// holds (up to a limit) when the file is written.
struct Column {
    double width = 0.0;
};

class Sheet {
public:
    explicit Sheet(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    // The name is checked when the file is written.
    void setName(const QString &name) { m_name = name; }

    // Cells. A row or column outside the format's limits raises korva::Exception.
    void setNumber(int col, int row, double value);
    void setInteger(int col, int row, std::int64_t value);
    // Shown as "dd/mm/yyyy hh:mm", or "dd/mm/yyyy" when it has no time of day.
    void setDateTime(int col, int row, DateTime value);
    void setText(int col, int row, const QString &value);
    CellValue cell(int col, int row) const;

    // The entry of a column, created on first use.
    Column &column(int col);
    const Column *findColumn(int col) const;

    int rowCount() const { return static_cast<int>(m_rows.size()); } // last used row + 1
    int columnCount() const;                                         // last used column + 1
    // Removes every cell and column entry; the name stays.
    void clear();

private:
    friend class Workbook;
    struct Cell {
        CellType type = CellType::Blank;
        union {
            double number;
            std::int64_t integer;
            struct {
                std::uint32_t offset, length;
            } text;
        } v{0.0};
    };
    Cell &at(int col, int row);
    void noteWidth(int col, int characters);

    QString m_name;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<Column> m_columns;
    std::vector<bool> m_hasColumn;
    std::vector<int> m_contentWidth; // per column: widest content seen, in characters
    std::string m_texts;             // UTF-8 of every text cell, one after another
    // The text written last in each column, so that a value repeated down a
    // column is stored once.
    std::vector<QString> m_lastText;
    std::vector<Cell> m_lastTextCell;
};

// The file could not be written (its folder, the disk): the message names the
// file and the reason.
class WriteError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("WriteError"); }
};

// A workbook: one or more sheets written to an xlsx file in sheet order.
class Workbook {
public:
    // Starts with one empty sheet.
    Workbook();
    ~Workbook();

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    Sheet &sheet(int index);
    const Sheet &sheet(int index) const;
    // Appends an empty sheet with the first free default name ("Planilha2", ...).
    Sheet &addSheet();

    // Where write() puts the file.
    QString fileName;
    void write() const { write(fileName); }
    // Writes every sheet to an xlsx file. The file is complete or absent: it is
    // written beside its target under a temporary name and renamed at the end.
    // Raises WriteError when the file cannot be written, korva::Exception when
    // the workbook itself is wrong (a sheet name, ...).
    void write(const QString &path) const;

    static QString defaultSheetName(int number); // "Planilha<number>"

private:
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

} // namespace korva::xlsx
