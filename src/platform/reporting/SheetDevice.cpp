/*
 * Turns the callbacks of a report generation into the rows of one grouped sheet. beginDocument
 * settles the columns and creates the sheet, the group and band callbacks add to it, and
 * endDocument finishes it or abortDocument drops it. Those callbacks use m_report and m_sheet
 * without a check, so beginDocument has to run first. Values of detail rows are read from the data
 * pipeline by row and field, while headings, notes and captions are taken from the text items
 * printed. Sums, formats and columns are matched by field name, regardless of case.
 */
#include "reporting/SheetDevice.h"
#include "reporting/DataPipeline.h"
#include <algorithm>
#include <functional>

namespace korva::reporting {

namespace {

// The spreadsheet's form of a layout's number or date format: thousands are
// "#,##0" there; the rest reads the same.
QString sheetFormat(QString format)
{
    // "#,0.00" becomes "#,##0.00"; a format that already reads "#,##0" does not contain "#,0" and
    // stays as it is.
    format.replace(QStringLiteral("#,0"), QStringLiteral("#,##0"));
    return format;
}

// The format the layout prints a field with: its detail text's, or the
// running sum's that adds it up.
QString layoutFormat(const ReportLayout &report, const QString &field)
{
    // Every band is searched for a detail text before any running sum is looked at, so the
    // detail's format wins even when a sum's band comes earlier.
    for (const Band *band : report.bands()) {
        for (const auto &e : band->elements()) {
            if (e->kind() == ElementKind::DataText && band->kind() == BandKind::Detail) {
                const auto &d = static_cast<const DataText &>(*e);
                if (d.fieldName.compare(field, Qt::CaseInsensitive) == 0) return d.displayFormat;
            }
        }
    }
    for (const Band *band : report.bands())
        for (const auto &e : band->elements())
            if (e->kind() == ElementKind::RunningSum) {
                const auto &s = static_cast<const RunningSum &>(*e);
                if (s.fieldName.compare(field, Qt::CaseInsensitive) == 0) return s.displayFormat;
            }
    return QString();
}

QString joined(std::span<const PageItem> items, const std::function<bool(const TextItem &)> &take,
               const QString &separator)
{
    QStringList texts;
    for (const PageItem &item : items)
        if (const auto *t = std::get_if<TextItem>(&item); t && !t->text.trimmed().isEmpty() && take(*t))
            texts << t->text.trimmed();
    return texts.join(separator);
}

// The running sum a caption stands before: on its line, the nearest one that
// starts at or after the caption's right edge (a right-aligned caption's box
// may reach back over the sums before it), or none.
const RunningSum *captionedSum(const Band &band, const Element &caption)
{
    // With a caption ending at 50 mm, a sum starting at 49.995 mm still counts as after it, one at
    // 49.98 mm does not.
    constexpr double kTolerance = 0.01; // mm
    const double right = caption.left + caption.width;
    const RunningSum *nearest = nullptr;
    for (const auto &e : band.elements()) {
        if (!e->visible || e->kind() != ElementKind::RunningSum) continue;
        // The two boxes must overlap in height. A caption from 10 to 15 mm and a sum whose top is
        // at 15 mm only touch, and are not on one line.
        const bool sameLine = e->top < caption.top + caption.height && caption.top < e->top + e->height;
        if (sameLine && e->left >= right - kTolerance && (!nearest || e->left < nearest->left))
            nearest = static_cast<const RunningSum *>(e);
    }
    return nearest;
}

} // namespace

SheetDevice::SheetDevice(QString fileName, QString sheetName, std::vector<Column> columns)
    : m_fileName(std::move(fileName)), m_sheetName(std::move(sheetName)), m_columns(std::move(columns))
{}

SheetDevice::~SheetDevice() = default;

int SheetDevice::columnOf(const QString &field) const
{
    // Gives the index of the field's column, or -1, which beginDocument takes as the sign to add a
    // column and labels uses to sort a caption first.
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0) return int(c);
    return -1;
}

void SheetDevice::beginDocument(const ReportLayout &report)
{
    // Only the pointer is kept, so the layout must outlive the callbacks that follow.
    m_report = &report;
    for (const Band *band : report.bands())
        for (const auto &e : band->elements())
            if (e->kind() == ElementKind::RunningSum) {
                const QString &field = static_cast<const RunningSum &>(*e).fieldName;
                // The search includes the columns added by this loop, so two sums of one field
                // share a column.
                if (columnOf(field) < 0) m_columns.push_back({field, sumHeadings.value(field.toUpper(), field)});
            }
    std::vector<xlsx::GroupedSheet::Column> columns;
    // Formats are looked up only now, when the columns added for the sums are in the list too.
    for (const Column &c : m_columns) columns.push_back({c.heading, sheetFormat(layoutFormat(report, c.field))});
    m_sheet = std::make_unique<xlsx::GroupedSheet>(m_fileName, m_sheetName, std::move(columns));
}

void SheetDevice::groupStarted(const Group &group, int row)
{
    m_sheet->beginGroup();
    // A group with a header band gets its heading from bandPrinted instead; adding one here as
    // well would give it two.
    if (!group.headerBand() && !group.outlineField.isEmpty() && m_report->dataPipeline()) {
        const Variant v = m_report->dataPipeline()->valueAt(row, group.outlineField);
        m_sheet->addHeading(group.outlineTitle.arg(v.isNullOrEmpty() ? QString() : v.toString()));
    }
}

void SheetDevice::groupEnded(const Group &, int)
{
    m_sheet->endGroup();
}

QString SheetDevice::labels(const Band &band, std::span<const PageItem> items) const
{
    // The captions printed, each under the column of the sum it stands before,
    // so that the label reads in the order of the row's values; captions of no
    // column lead, as printed.
    std::vector<std::pair<int, QString>> captions;
    for (const PageItem &item : items) {
        const auto *t = std::get_if<TextItem>(&item);
        if (!t || t->text.trimmed().isEmpty()) continue;
        const Element *e = band.findElement(t->name);
        if (!e || e->kind() != ElementKind::Label) continue;
        const RunningSum *sum = captionedSum(band, *e);
        captions.emplace_back(sum ? columnOf(sum->fieldName) : -1, t->text.trimmed());
    }
    // Stable, so captions of the same column keep their printed order. Captions with columns 3, -1
    // and 1 come out as -1, 1, 3.
    std::stable_sort(captions.begin(), captions.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList texts;
    for (const auto &c : captions) texts << c.second;
    return texts.join(QStringLiteral(" / "));
}

std::vector<int> SheetDevice::sumColumns(const Band &band) const
{
    std::vector<int> out;
    // beginDocument made a column for each running sum of the report, hidden ones included, so a
    // sum of its bands finds an index here.
    for (const auto &e : band.elements())
        if (e->visible && e->kind() == ElementKind::RunningSum)
            out.push_back(columnOf(static_cast<const RunningSum &>(*e).fieldName));
    return out;
}

void SheetDevice::bandPrinted(const Band &band, int row, std::span<const PageItem> items)
{
    switch (band.kind()) {
    case BandKind::GroupHeader:
        m_sheet->addHeading(joined(
            items, [](const TextItem &) { return true; }, QStringLiteral(" ")));
        break;
    case BandKind::Detail: {
        DataPipeline *p = m_report->dataPipeline();
        std::vector<Variant> values;
        // Without a pipeline each column still gets a null, so the row keeps one value per column.
        for (const Column &c : m_columns) values.push_back(p ? p->valueAt(row, c.field) : Variant::null());
        m_sheet->addDetail(values);
        break;
    }
    case BandKind::GroupFooter: m_sheet->addSubtotal(labels(band, items), sumColumns(band)); break;
    case BandKind::Summary: m_sheet->addTotal(labels(band, items), sumColumns(band)); break;
    case BandKind::NoData:
        m_sheet->addNote(joined(
            items, [](const TextItem &) { return true; }, QStringLiteral(" ")));
        break;
    case BandKind::PageHeader:
    case BandKind::PageFooter: break;
    }
}

void SheetDevice::endDocument()
{
    // Does nothing when no sheet is open, as after an abort or an earlier end.
    if (m_sheet) m_sheet->finish();
    m_sheet.reset();
}

void SheetDevice::abortDocument()
{
    // Drops the sheet without calling finish.
    m_sheet.reset();
}

} // namespace korva::reporting
