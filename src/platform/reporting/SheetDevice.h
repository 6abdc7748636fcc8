#pragma once
// Writes a report as a spreadsheet that keeps its groups (xlsx::GroupedSheet),
// following the bands as the generation prints them: a group heading row for
// each group header printed (for a group without one that names an outline
// entry, its outline title), a row for each detail line with the values of
// the chosen columns, a subtotal row for each group footer printed with the
// SUBTOTAL of each running sum under its column, and the summary's totals over
// every row. A subtotal or total row is labelled by the band's captions, in
// the order of the columns of the sums they stand before. So the sheet shows
// the groups and totals the PDF shows.
#include "reporting/ReportDocument.h"
#include "xlsx/GroupedSheet.h"
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace korva::reporting {

class SheetDevice : public PageSink {
public:
    struct Column {
        QString field;
        QString heading;
    };

    // `columns`: the detail columns, in order. A field a running sum adds up
    // that is not among them gets a column of its own at the right, headed
    // by its entry in sumHeadings, or by its name.
    SheetDevice(QString fileName, QString sheetName, std::vector<Column> columns);
    ~SheetDevice() override;

    QHash<QString, QString> sumHeadings; // upper-cased field -> heading

    void beginDocument(const ReportLayout &report) override;
    void addPage(Page &&) override {} // the pages themselves are not kept
    void groupStarted(const Group &group, int row) override;
    void bandPrinted(const Band &band, int row, std::span<const PageItem> items) override;
    void groupEnded(const Group &group, int row) override;
    void endDocument() override; // writes the file
    void abortDocument() override;

private:
    int columnOf(const QString &field) const;
    QString labels(const Band &band, std::span<const PageItem> items) const;
    std::vector<int> sumColumns(const Band &band) const;

    QString m_fileName;
    QString m_sheetName;
    std::vector<Column> m_columns;
    const ReportLayout *m_report = nullptr;
    std::unique_ptr<xlsx::GroupedSheet> m_sheet;
};

} // namespace korva::reporting
