/*
 * Turns a report layout and its data pipeline into finished pages, handed one by one to a sink. A
 * run is opened by begin() and then driven by step(), which handles one record: it opens the
 * groups that start there, adds to the running sums, prints the detail and closes the groups that
 * end. Body bands reach the page through printBand(), which also starts a new page when one is
 * full. Before groups are printed, a look-ahead measures coming records and puts the pipeline's
 * cursor back. ReportGeneration and ReportEngine wrap the run, so a caller can take one page at a
 * time or the whole report.
 */
#include "reporting/ReportEngine.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "reporting/DataPipeline.h"
#include "reporting/TextFit.h"
#include "reporting/TextMetrics.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace korva::reporting {

namespace {
// Slack in millimetres for comparing summed heights: without it, rounding could push a band that
// exactly fills the page onto the next one.
constexpr double kEpsilon = 1e-6;
// Below this a figure is unreadable: a box that narrow is a layout fault, and
// the figure is cut (and told) instead.
constexpr double kSmallestFigurePoints = 3.0;

// A null or empty value gives an empty text whatever the format, so an absent number does not
// print as 0.
QString formatValue(const Variant &v, const QString &format)
{
    if (v.isNullOrEmpty()) return QString();
    if (v.isDate()) return format.isEmpty() ? dateTimeToStr(v.toDateTime()) : formatDateTime(format, v.toDateTime());
    if (v.isNumeric()) return format.isEmpty() ? floatToStr(v.toDouble()) : formatFloat(format, v.toDouble());
    if (v.type() == VarType::Boolean) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}
} // namespace

// One generation run: the layout is only read; what the run accumulates
// lives here.
class Generator {
public:
    Generator(const ReportLayout &report, PageSink &pageSink, DateTime when)
        : layout(report), sink(pageSink), pipeline(report.dataPipeline()), now(when)
    {}

    // Opens the document and the first page.
    void begin();
    // Prints the next record, or closes the document after the last one.
    void step();
    bool finished() const { return phase == Phase::Done || phase == Phase::Failed; }
    int pagesFinished() const { return pagesSent; }
    int recordsRead() const { return nextRecord; }
    int recordCount() const { return pipeline ? pipeline->recordCount() : 0; }
    // Finds the total by the element's address, as sums and sumElements share their indexes. An
    // element that stands in none of the layout's bands gives 0.
    double runningSum(const RunningSum &s) const
    {
        for (std::size_t i = 0; i < sumElements.size(); ++i)
            if (sumElements[i] == &s) return sums[i];
        return 0.0;
    }

    // Marks the run failed when a step raises.
    template <class F>
    void guardedStep(F &&f);

private:
    // ---- data
    int column(const Element *e, const QString &fieldName);
    Variant fieldValue(const Element *e, const QString &fieldName, int row);
    int breakLevel(int a, int b);
    QString memoText(const Memo &m, int row);
    const QStringList &memoLines(const Memo &m, int row);
    void placeCursor(int row);

    // ---- bands
    double bandHeight(const Band &band, int row);
    void printBand(const Band *band, int row);
    void render(const Band &band, int row, double top, bool continuation = false);
    // A figure (number, date, page number) is never cut: see TextFit.h.
    void emitText(const TextElement &e, const QString &text, double x, double y, bool figure);
    // Decides how the text is drawn in its box (TextItem::cut), once for
    // every device: a figure too wide is shrunk to fit, any other text is cut.
    // Either is told to the fit observer.
    void fitText(TextItem &t, bool figure);
    QString suppressedText(const DataText &d, QString text);

    // ---- pages
    void startPage(int row);
    void finishPage(int row);
    void newPage(int row);
    void keepTogether(int groupIndex, int row);
    void keepHeadersWithData(int groupIndex, int row);
    // Height of group k starting at `row` as if printed now; stops counting
    // once it exceeds `limit`. endRow receives the group's last record.
    double measureGroup(int k, int row, double limit, int &endRow);
    // Whether the band prints for the record: shown by design and by its
    // handler, asked with the pipeline on that record.
    bool prints(const Band *band, int row);
    bool hasRecord(int row) { return pipeline && pipeline->hasRecord(row); }
    // Its height when it prints for the record, else 0.
    double heightIfPrinted(const Band *band, int row);
    // ---- outline
    void openOutlineEntry(int groupIndex, int row);
    void placeOutlineEntries();

    // begin() moves the run from NotStarted to Records; the closing step moves it to Done, and an
    // exception to Failed. The run does not leave either of those two.
    enum class Phase { NotStarted, Records, Done, Failed };

    // Layout and sink are held by reference and the pipeline by plain pointer, so all three must
    // outlive the run.
    const ReportLayout &layout;
    PageSink &sink;
    DataPipeline *pipeline;
    DateTime now;
    RunSetup setup; // what the report's before-print handler gave this run
    TextMetrics metrics;
    Phase phase = Phase::NotStarted;
    bool anyRecord = false; // the report has records
    int recordsAtStart = 0; // what a pipeline that holds its rows held as the run began
    int nextRecord = 0;     // the record the next step prints
    int pagesSent = 0;

    std::vector<const Group *> groups;
    std::vector<int> breakColumns; // the pipeline's column of each group's break field
    std::vector<const RunningSum *> sumElements;
    std::vector<const DataText *> suppressed; // data texts that suppress repeated values
    std::vector<double> sums;                 // running totals, parallel to sumElements
    // The text each suppressing data text printed last; absent: print the next value.
    std::unordered_map<const DataText *, QString> lastPrinted;
    std::unordered_map<const Element *, int> columns;
    struct MemoCache {
        // Matches no row that is asked for: records count from 0, and -1 stands for a report
        // without records.
        int row = -2;
        QString text;
        double width = 0;
        QStringList lines;
    };
    std::unordered_map<const Memo *, MemoCache> memoCache;

    // Holds a page from startPage() until finishPage() or a failure; bands can be rendered only in
    // between.
    std::optional<Page> page;
    int pageNo = 0;
    bool pageFooterPrints = false; // decided as the page starts
    double y = 0.0;                // from the top of the printable area
    double bodyTop = 0.0;          // below the page header
    double bodyBottom = 0.0;       // above the page footer
    double contentHeight = 0.0;
    int securedUntil = -1;          // records known to fit on the current page
    int openGroups = 0;             // groups whose header has been printed and whose footer not yet (outermost first)
    std::vector<int> outlineLevels; // by group; -1: the group makes no entries
    std::vector<OutlineEntry> unplaced; // entries of groups that started, until a band of theirs prints
};

// Remembers the index by element, so the name is looked up once per run and not for each record.
// The first name asked for decides, so an element must stay with one field.
int Generator::column(const Element *e, const QString &fieldName)
{
    const auto it = columns.find(e);
    if (it != columns.end()) return it->second;
    const int c = pipeline ? pipeline->fieldIndex(fieldName) : -1;
    columns.emplace(e, c);
    return c;
}

// Row -1 stands for a report without records, where the pipeline itself says what a field shows.
// With no pipeline, or an inactive one, the value is null.
Variant Generator::fieldValue(const Element *e, const QString &fieldName, int row)
{
    if (pipeline && row < 0 && !anyRecord) return pipeline->valueWhenEmpty(fieldName);
    if (!pipeline || !pipeline->isActive() || row < 0) return Variant::null();
    return pipeline->valueAt(row, column(e, fieldName));
}

// Returns the outermost group whose break field differs between the two records, or the number of
// groups when none does. With groups by country and city, a change of city alone gives 1; a change
// of country gives 0 even if the city's name stays the same, so inner groups break along with
// outer ones.
int Generator::breakLevel(int a, int b)
{
    const int n = static_cast<int>(groups.size());
    for (int k = 0; k < n; ++k) {
        if (!(pipeline->valueAt(a, breakColumns[k]) == pipeline->valueAt(b, breakColumns[k]))) return k;
    }
    return n;
}

QString Generator::memoText(const Memo &m, int row)
{
    if (m.fieldName.isEmpty()) return m.text;
    return formatValue(fieldValue(&m, m.fieldName, row), QString());
}

// Measuring and rendering ask for the same lines, so the last wrapping of each memo is kept and
// redone when the row, text or width differs. The reference returned is good until the next call
// for the same memo, which may replace the lines.
const QStringList &Generator::memoLines(const Memo &m, int row)
{
    MemoCache &c = memoCache[&m];
    const QString text = memoText(m, row);
    if (c.row != row || c.text != text || c.width != m.width) {
        c.row = row;
        c.text = text;
        c.width = m.width;
        c.lines = metrics.wrap(drawFont(m.font), text, m.width);
    }
    return c.lines;
}

// A stretching memo can make its band taller but not shorter. A memo at 2 mm, 5 mm high, with ten
// lines of 4 mm needs 2 + max(5, 40) = 42 mm. Elements below the memo keep their own top and are
// not pushed down.
double Generator::bandHeight(const Band &band, int row)
{
    double h = band.height;
    for (const auto &e : band.elements()) {
        if (!setup.visible(*e) || e->kind() != ElementKind::Memo) continue;
        const auto &m = static_cast<const Memo &>(*e);
        if (!m.stretch) continue;
        const double lines = memoLines(m, row).size();
        h = std::max(h, m.top + std::max(m.height, lines * metrics.lineHeight(drawFont(m.font))));
    }
    return h;
}

// The handler can be asked several times about one band and record, first while measuring and
// again while printing, so its answer should not change between calls. The cursor is left on the
// record.
bool Generator::prints(const Band *band, int row)
{
    if (!band || !band->visible) return false;
    if (!band->beforePrint) return true;
    placeCursor(row);
    return band->beforePrint(*band);
}

double Generator::heightIfPrinted(const Band *band, int row)
{
    return prints(band, row) ? bandHeight(*band, row) : 0.0;
}

void Generator::printBand(const Band *band, int row)
{
    if (!prints(band, row)) return;
    const double h = bandHeight(*band, row);
    // Breaks the page only if the body already holds something. A band taller than the whole body
    // is printed from the top and runs over, as another new page would give it no more room.
    if (y + h > bodyBottom + kEpsilon && y > bodyTop + kEpsilon) newPage(row);
    // Comes after a possible page break, so that the entries get the page and height where the
    // band really lands.
    placeOutlineEntries();
    // Taken after the page break too: the sink is then given this band's items alone, without the
    // header or repeated headings of a fresh page.
    const std::size_t first = page->items.size();
    render(*band, row, y);
    y += h;
    sink.bandPrinted(*band, row, std::span<const PageItem>(page->items).subspan(first));
}

void Generator::emitText(const TextElement &e, const QString &text, double x, double yy, bool figure)
{
    TextItem t;
    t.font = drawFont(e.font);
    t.color = e.font.color;
    t.alignment = e.alignment;
    t.name = e.name;
    double w = e.width;
    const double h = e.height > 0 ? e.height : metrics.lineHeight(t.font);
    if (e.autoSize) {
        const double tw = metrics.width(t.font, text);
        // The aligned edge stays put and the box takes the text's width. Right-aligned in a width
        // of 30 mm, a text of 20 mm moves 10 mm to the right; one of 35 mm starts 5 mm further
        // left. With no width set, x is simply the left edge.
        if (e.width > 0 && e.alignment == Alignment::Right) x += e.width - tw;
        else if (e.width > 0 && e.alignment == Alignment::Center) x += (e.width - tw) / 2;
        w = tw;
    }
    t.box = QRectF(x, yy, w, h);
    t.text = text;
    fitText(t, figure);
    page->items.emplace_back(std::move(t));
}

void Generator::fitText(TextItem &t, bool figure)
{
    t.cut = metrics.cut(t);
    if (!t.cut->clipped) return;
    const TextCut cut = *t.cut;
    TextFitNotice n;
    n.element = t.name;
    n.page = pageNo;
    n.text = t.text;
    n.figure = figure;
    n.kind = TextFitNotice::Kind::Cut;
    // Advances scale with the size (the faces are measured unhinted), so the
    // whole figure fits at the box's share of its size, in steps of 0.05 pt.
    const double size = std::floor(t.font.size * t.box.width() / cut.width * 20.0) / 20.0;
    if (figure && size >= kSmallestFigurePoints) {
        t.font.size = size;
        t.cut = metrics.cut(t); // whole, at the smaller size
        n.kind = TextFitNotice::Kind::Shrunk;
    }
    // Read after the decision: the reduced size for a shrunk figure, the element's own size for a
    // cut text.
    n.pointSize = t.font.size;
    notifyTextFit(n);
}

void Generator::render(const Band &band, int row, double top, bool continuation)
{
    const PageSetup &ps = layout.pageSetup;
    for (const auto &ep : band.elements()) {
        const Element &e = *ep;
        if (!setup.visible(e) || (e.continuationOnly && !continuation)) continue;
        // Elements are placed relative to their band and bands relative to the printable area;
        // adding the margins here gives the page coordinates the items must carry.
        const double x = ps.marginLeft + setup.left(e);
        const double yy = ps.marginTop + top + e.top;
        switch (e.kind()) {
        case ElementKind::Label: {
            auto &l = static_cast<const Label &>(e);
            emitText(l, setup.text(l), x, yy, false);
            break;
        }
        case ElementKind::DataText: {
            auto &d = static_cast<const DataText &>(e);
            const Variant value = fieldValue(&d, d.fieldName, row);
            QString text = formatValue(value, d.displayFormat);
            // Compares the formatted texts, not the values: two dates that differ only in their
            // time count as a repeat when the format shows just the day. The text is remembered
            // only when it is really printed, so measuring a band does not disturb this.
            if (d.suppressRepeatedValues) {
                const auto last = lastPrinted.find(&d);
                if (last != lastPrinted.end() && last->second == text) break;
                lastPrinted.insert_or_assign(&d, text);
            }
            emitText(d, text, x, yy, value.isNumeric() || value.isDate());
            break;
        }
        case ElementKind::RunningSum: {
            auto &s = static_cast<const RunningSum &>(e);
            const double sum = runningSum(s);
            emitText(s, s.displayFormat.isEmpty() ? floatToStr(sum) : formatFloat(s.displayFormat, sum), x, yy, true);
            break;
        }
        case ElementKind::SystemVariable: {
            auto &v = static_cast<const SystemVariable &>(e);
            emitText(v,
                     v.variable == SystemVariable::Variable::PageNumber ? QString::number(pageNo)
                                                                        : formatDateTime(v.displayFormat, now),
                     x, yy, true);
            break;
        }
        case ElementKind::Memo: {
            auto &m = static_cast<const Memo &>(e);
            const DrawFont font = drawFont(m.font);
            const double lh = metrics.lineHeight(font);
            const QStringList &lines = memoLines(m, row);
            for (int i = 0; i < lines.size(); ++i) {
                // Without stretching, only whole lines are printed: a memo 10 mm high with lines
                // of 4 mm shows two, as the third would end at 12 mm.
                if (!m.stretch && (i + 1) * lh > m.height + kEpsilon) break;
                TextItem t;
                t.font = font;
                t.color = m.font.color;
                t.alignment = m.alignment;
                t.name = m.name;
                t.box = QRectF(x, yy + i * lh, m.width, lh);
                t.text = lines.at(i);
                t.cut = metrics.cut(t); // wrapped to fit: cut only where one character is wider than the box
                page->items.emplace_back(std::move(t));
            }
            break;
        }
        case ElementKind::Line: {
            auto &l = static_cast<const Line &>(e);
            // The stroke is centred on its coordinates, so it is moved inwards by half its
            // thickness to stay within the element's box.
            const double half = l.weight * kMmPerPoint / 2;
            LineItem li;
            li.weight = l.weight;
            li.color = l.color;
            li.name = l.name;
            switch (l.position) {
            case Line::Position::Top:
                li.from = {x, yy + half};
                li.to = {x + l.width, yy + half};
                break;
            case Line::Position::Bottom:
                li.from = {x, yy + l.height - half};
                li.to = {x + l.width, yy + l.height - half};
                break;
            case Line::Position::Left:
                li.from = {x + half, yy};
                li.to = {x + half, yy + l.height};
                break;
            case Line::Position::Right:
                li.from = {x + l.width - half, yy};
                li.to = {x + l.width - half, yy + l.height};
                break;
            }
            page->items.emplace_back(std::move(li));
            break;
        }
        case ElementKind::Shape: {
            auto &s = static_cast<const Shape &>(e);
            RectItem ri;
            ri.box = QRectF(x, yy, s.width, s.height);
            ri.fill = s.fillColor;
            ri.border = s.border;
            ri.borderColor = s.borderColor;
            ri.borderWeight = s.borderWeight;
            ri.name = s.name;
            page->items.emplace_back(std::move(ri));
            break;
        }
        case ElementKind::Image: {
            auto &im = static_cast<const Image &>(e);
            const QImage &picture = setup.picture(im);
            if (picture.isNull()) break;
            // A picture without a resolution is taken at 96 dots per inch, so 192 pixels become
            // 50.8 mm.
            const double dpmX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() : 96 / 0.0254;
            QSizeF size(picture.width() / dpmX * 1000.0, picture.height() / dpmY * 1000.0);
            if (im.stretch) {
                if (im.keepAspect && size.width() > 0 && size.height() > 0) {
                    // The smaller ratio wins, so that both sides fit. A picture of 50.8 x 25.4 mm
                    // in a box of 25.4 x 25.4 mm is scaled by 0.5 to 25.4 x 12.7 mm.
                    const double scale = std::min(im.width / size.width(), im.height / size.height());
                    size *= scale;
                } else {
                    size = QSizeF(im.width, im.height);
                }
            }
            double ix = x, iy = yy;
            if (im.center) {
                ix += (im.width - size.width()) / 2;
                iy += (im.height - size.height()) / 2;
            }
            ImageItem ii;
            ii.box = QRectF(QPointF(ix, iy), size);
            // A picture that isn't stretched can be larger than its element; clipping to the
            // element's box keeps it off its neighbours. When centred, its offset is then negative
            // and both sides are trimmed equally.
            ii.clip = QRectF(x, yy, im.width, im.height);
            ii.image = picture;
            ii.name = im.name;
            page->items.emplace_back(std::move(ii));
            break;
        }
        }
    }
}

// Resets what belongs to one page, then lays out header, footer space and repeated headings in
// that order, since each step limits the space left for the body. These bands are rendered
// directly: printBand() could break the page again from in here and would report them to the sink
// as body bands.
void Generator::startPage(int row)
{
    ++pageNo;
    page.emplace();
    page->number = pageNo;
    page->width = layout.pageSetup.pageWidth();
    page->height = layout.pageSetup.pageHeight();
    y = 0.0;
    securedUntil = -1;
    // The first value on a new page prints again even when it repeats the last one on the page
    // before.
    for (const DataText *d : suppressed)
        if (d->reprintOnNewPage) lastPrinted.erase(d);
    if (const Band *h = layout.pageHeaderBand(); prints(h, row)) {
        const double height = bandHeight(*h, row);
        render(*h, row, 0.0);
        y = height;
    }
    const Band *f = layout.pageFooterBand();
    // Asked now and kept, because the body's lower limit depends on it. finishPage() uses the same
    // answer, so a handler that changes its mind later cannot put the footer over printed lines.
    pageFooterPrints = prints(f, row);
    bodyBottom = contentHeight - (pageFooterPrints ? f->height : 0.0);
    // The groups that continue from the page before say so at the top.
    for (int k = 0; k < openGroups && row >= 0; ++k) {
        // openGroups counts a group only once its header has printed, so a break caused by that
        // header does not print it here as well.
        const Band *header = groups[k]->headerBand();
        if (!groups[k]->reprintHeaderOnNewPage || !prints(header, row)) continue;
        // Forgets the heading's suppressed values, which would otherwise be left out as repeats of
        // the earlier page.
        for (const auto &e : header->elements())
            if (e->kind() == ElementKind::DataText) lastPrinted.erase(static_cast<const DataText *>(e));
        render(*header, row, y, true);
        y += bandHeight(*header, row);
    }
    // Set last, after the repeated headings: elsewhere y above bodyTop means that the body of this
    // page has something in it.
    bodyTop = y;
}

// The footer is printed while pageNo is still this page's number. It stands at the foot of the
// printable area however short the body is.
void Generator::finishPage(int row)
{
    if (const Band *f = layout.pageFooterBand(); pageFooterPrints) render(*f, row, contentHeight - f->height);
    ++pagesSent;
    sink.addPage(std::move(*page));
    page.reset();
}

void Generator::newPage(int row)
{
    finishPage(row);
    startPage(row);
}

double Generator::measureGroup(int k, int row, double limit, int &endRow)
{
    const int n = static_cast<int>(groups.size());
    double h = heightIfPrinted(groups[k]->headerBand(), row);
    for (int j = row; hasRecord(j); ++j) {
        endRow = j;
        if (j > row) {
            const int g = breakLevel(j - 1, j);
            for (int kk = std::max(g, k + 1); kk < n; ++kk) h += heightIfPrinted(groups[kk]->headerBand(), j);
        }
        h += heightIfPrinted(layout.detailBand(), j);
        // After the last record nothing follows, which counts as a break at level 0 and ends all
        // groups.
        const int gEnd = hasRecord(j + 1) ? breakLevel(j, j + 1) : 0;
        for (int kk = n - 1; kk >= std::max(gEnd, k); --kk) h += heightIfPrinted(groups[kk]->footerBand(), j);
        // Stops where group k or one around it ends, or as soon as the limit is passed: the
        // callers need no exact height beyond a full page, and a long group is not walked to its
        // end.
        if (gEnd <= k || h > limit + kEpsilon) break;
    }
    placeCursor(row); // the handlers asked moved it
    return h;
}

// Moves the group to a new page only when that helps. With a body of 200 mm and 60 mm left, a
// measured height of 50 stays, 80 goes to the next page, and 250 starts where it is, since no page
// would hold it. Groups inside an already secured range are not measured again.
void Generator::keepTogether(int k, int row)
{
    if (!groups[k]->keepTogether || row <= securedUntil) return;
    const double fullPage = bodyBottom - bodyTop;
    int endRow = row;
    const double h = measureGroup(k, row, fullPage, endRow);
    if (h <= bodyBottom - y + kEpsilon) {
        securedUntil = endRow;
    } else if (h <= fullPage + kEpsilon && y > bodyTop + kEpsilon) {
        newPage(row);
        // Must follow newPage(), because startPage() sets securedUntil back to -1.
        securedUntil = endRow;
    }
}

// Group headers never stand alone at the foot of a page: the headers that
// start at this record go to the next page unless they fit together with the
// first detail line, or with the first keep-together group that fits a page.
void Generator::keepHeadersWithData(int g, int row)
{
    // Nothing has been printed in the body yet, so a new page would offer no more room.
    if (y <= bodyTop + kEpsilon) return;
    const int n = static_cast<int>(groups.size());
    const double fullPage = bodyBottom - bodyTop;
    double headers = 0.0;
    double need = -1.0;
    for (int k = g; k < n; ++k) {
        if (groups[k]->keepTogether) {
            int endRow = row;
            // Headers outside this group are added to its height. With an outer header of 10 mm
            // and a keep-together group of 70 mm, 80 mm are needed; if 60 mm are left, all of it
            // moves on. A group too tall for a page counts with its header only and the search
            // goes on inwards.
            const double h = measureGroup(k, row, fullPage, endRow);
            if (h <= fullPage + kEpsilon) {
                need = headers + h;
                break;
            }
        }
        headers += heightIfPrinted(groups[k]->headerBand(), row);
    }
    if (need < 0) need = headers + heightIfPrinted(layout.detailBand(), row);
    if (y + need > bodyBottom + kEpsilon) newPage(row);
}

// Only queues the entry: its page and height are unknown until a band prints, as that band may
// still move to the next page.
void Generator::openOutlineEntry(int k, int row)
{
    if (outlineLevels[std::size_t(k)] < 0) return;
    const Group &g = *groups[std::size_t(k)];
    OutlineEntry e;
    e.level = outlineLevels[std::size_t(k)];
    e.title = g.outlineTitle.arg(formatValue(pipeline->valueAt(row, g.outlineField), QString()));
    unplaced.push_back(std::move(e));
}

// The entries of the groups that just started point at the first band that
// prints for them: their heading, or their first line.
void Generator::placeOutlineEntries()
{
    for (OutlineEntry &e : unplaced) {
        e.page = pageNo;
        e.top = layout.pageSetup.marginTop + y;
        sink.addOutlineEntry(e);
    }
    unplaced.clear();
}

void Generator::placeCursor(int row)
{
    // Another run of the same report may have moved the cursor between steps.
    if (pipeline && pipeline->currentIndex() != row) pipeline->moveTo(row);
}

template <class F>
void Generator::guardedStep(F &&f)
{
    // A failed run ignores further calls. The sink is told once that no end will come, and the
    // exception goes on to the caller.
    if (phase == Phase::Failed) return;
    try {
        f();
    } catch (...) {
        phase = Phase::Failed;
        page.reset();
        sink.abortDocument();
        throw;
    }
}

void Generator::begin()
{
    contentHeight = layout.pageSetup.printableHeight();
    int outlined = 0;
    for (const auto &g : layout.groups()) {
        groups.push_back(g);
        // Levels count only the groups that make entries: if the first and third of three groups
        // do, they get 0 and 1 and the second gets -1.
        outlineLevels.push_back(g->outlineField.isEmpty() ? -1 : outlined++);
    }
    for (const Band *b : layout.bands()) {
        for (const auto &e : b->elements()) {
            if (e->kind() == ElementKind::RunningSum) {
                const auto *s = static_cast<const RunningSum *>(e);
                sumElements.push_back(s);
                sums.push_back(0.0);
            }
            if (e->kind() == ElementKind::DataText && static_cast<const DataText &>(*e).suppressRepeatedValues)
                suppressed.push_back(static_cast<const DataText *>(e));
        }
    }

    // The first record is read before the handlers run: they may read it.
    if (pipeline && pipeline->isStreaming()) pipeline->startReading();
    anyRecord = hasRecord(0);
    recordsAtStart = pipeline ? pipeline->recordCount() : 0;
    sink.beginDocument(layout);
    // Copied before the handler runs, so that it can change the information for this run without
    // touching the layout. The sink gets it at the very end.
    setup.info = layout.info;
    if (layout.beforePrint) layout.beforePrint(layout, setup);

    if (anyRecord) {
        // Needed only with records, since breakLevel() is called for pairs of existing ones.
        for (const Group *g : groups) breakColumns.push_back(pipeline->fieldIndex(g->breakField));
        placeCursor(0);
    }
    phase = Phase::Records;
    startPage(anyRecord ? 0 : -1);
}

void Generator::step()
{
    if (phase != Phase::Records) return;
    // Groups and totals rest on rows already read, so a changed row count ends the run. A
    // streaming pipeline is exempt from the count, which may grow as it reads.
    if (anyRecord && (!pipeline->isActive() || (!pipeline->isStreaming() && pipeline->recordCount() != recordsAtStart)))
        throw Exception(QStringLiteral("Os dados do relatório foram alterados durante a sua geração."));
    if (!hasRecord(nextRecord)) {
        const int last = nextRecord - 1; // -1: no records
        if (!anyRecord && layout.noDataBehavior == NoDataBehavior::BlankReport) printBand(layout.noDataBand(), -1);
        if (anyRecord || layout.noDataBehavior == NoDataBehavior::BlankReport) printBand(layout.summaryBand(), last);
        // Entries of groups for which no band has printed get the current position here, while
        // their page is still open.
        placeOutlineEntries();
        finishPage(last);
        phase = Phase::Done;
        sink.setDocumentInfo(setup.info);
        sink.endDocument();
        return;
    }
    const int i = nextRecord;
    pipeline->releaseBefore(i - 1); // the previous record still decides group breaks
    const int n = static_cast<int>(groups.size());
    placeCursor(i);
    // The first record has none before it and opens all groups. Without groups n is 0, so the
    // block below is skipped.
    const int g = i == 0 ? 0 : breakLevel(i - 1, i);
    if (g < n) {
        // A break at level g also ends the groups within it, so a text tied to any group from g
        // inwards prints its value again.
        for (const DataText *d : suppressed)
            if (d->reprintOnGroupBreak && d->reprintOnGroupBreak->index() >= g) lastPrinted.erase(d);
        // Weighs all the starting headers together, so it has to run before the first of them is
        // printed.
        keepHeadersWithData(g, i);
        for (int k = g; k < n; ++k) {
            // May start a new page, so it comes before the group is announced and its header
            // printed.
            keepTogether(k, i);
            openOutlineEntry(k, i);
            sink.groupStarted(*groups[k], i);
            printBand(groups[k]->headerBand(), i);
            openGroups = k + 1;
        }
    }
    // Added between headers and detail: a sum in a group header does not yet include the record
    // that starts the group, while one in the detail band does.
    for (std::size_t k = 0; k < sumElements.size(); ++k)
        sums[k] += fieldValue(sumElements[k], sumElements[k]->fieldName, i).toDouble();
    printBand(layout.detailBand(), i);
    // Looks one record ahead to learn which groups end here; they are then closed from the
    // innermost outwards.
    const int gEnd = hasRecord(i + 1) ? breakLevel(i, i + 1) : 0;
    for (int k = n - 1; k >= gEnd; --k) {
        printBand(groups[k]->footerBand(), i);
        // Lowered only after the footer: if that footer moves to a new page, the group still
        // counts as open and its heading can be repeated above it.
        openGroups = k;
        sink.groupEnded(*groups[k], i);
        // Reset after the footer and the sink's notice, both of which can still use the group's
        // total. A sum without a reset group matches none and runs through the whole report.
        for (std::size_t j = 0; j < sumElements.size(); ++j)
            if (sumElements[j]->resetGroup == groups[k]) sums[j] = 0.0;
    }
    // Raised last, so handlers called during the step see recordsRead() without the current
    // record.
    ++nextRecord;
}

// ---------------------------------------------------------------- RunSetup

const QString &RunSetup::text(const Label &label) const
{
    // What the before-print handler set for this run wins over the layout, and the element's
    // address is the key. The layout itself stays unchanged, so other runs of the same report are
    // not affected. The three lookups below work alike.
    const auto it = m_texts.find(&label);
    return it == m_texts.end() ? label.text : it->second;
}

const QImage &RunSetup::picture(const Image &image) const
{
    const auto it = m_pictures.find(&image);
    return it == m_pictures.end() ? image.picture : it->second;
}

bool RunSetup::visible(const Element &element) const
{
    const auto it = m_visible.find(&element);
    return it == m_visible.end() ? element.visible : it->second;
}

double RunSetup::left(const Element &element) const
{
    const auto it = m_left.find(&element);
    return it == m_left.end() ? element.left : it->second;
}

// ---------------------------------------------------------------- ReportGeneration

namespace {
// One per thread, so generations running in different threads do not see each other.
thread_local ReportGeneration *t_current = nullptr;

// Makes a generation current for the handlers its step runs.
class CurrentScope {
public:
    // Remembers the one before, so a handler may run another report inside its own; the destructor
    // puts the outer one back, also when a step throws.
    explicit CurrentScope(ReportGeneration *g) : m_previous(t_current) { t_current = g; }
    ~CurrentScope() { t_current = m_previous; }
    CurrentScope(const CurrentScope &) = delete;
    CurrentScope &operator=(const CurrentScope &) = delete;

private:
    ReportGeneration *m_previous;
};
} // namespace

ReportGeneration::ReportGeneration(std::unique_ptr<Generator> generator) : m_generator(std::move(generator)) {}
ReportGeneration::~ReportGeneration() = default;

// Steps through records until at least one more page has been sent. One record can finish several
// pages, so pagesFinished() may rise by more than one. The call that closes the document returns
// false although it has just sent the last page, so a caller must take its pages before stopping.
bool ReportGeneration::nextPage()
{
    Generator &g = *m_generator;
    CurrentScope scope(this);
    const int before = g.pagesFinished();
    g.guardedStep([&] {
        while (!g.finished() && g.pagesFinished() == before) g.step();
    });
    return !g.finished();
}

// Can follow any number of nextPage() calls and goes on from there. On a finished or failed run it
// does nothing.
void ReportGeneration::runToEnd()
{
    Generator &g = *m_generator;
    CurrentScope scope(this);
    g.guardedStep([&] {
        while (!g.finished()) g.step();
    });
}

bool ReportGeneration::finished() const
{
    return m_generator->finished();
}
int ReportGeneration::pagesFinished() const
{
    return m_generator->pagesFinished();
}
int ReportGeneration::recordsRead() const
{
    return m_generator->recordsRead();
}
int ReportGeneration::recordCount() const
{
    return m_generator->recordCount();
}
double ReportGeneration::runningSum(const RunningSum &sum) const
{
    return m_generator->runningSum(sum);
}
ReportGeneration *ReportGeneration::current()
{
    return t_current;
}

// ---------------------------------------------------------------- ReportEngine

std::unique_ptr<ReportGeneration> ReportEngine::start(PageSink &sink)
{
    auto generation = std::unique_ptr<ReportGeneration>(
        new ReportGeneration(std::make_unique<Generator>(m_report, sink, m_printDateTime.value_or(DateTime::now()))));
    // begin() already runs handlers for the report and its first page, so the generation has to be
    // current by now. If it throws, the sink is told and the caller gets no generation.
    Generator &g = *generation->m_generator;
    CurrentScope scope(generation.get());
    g.guardedStep([&] { g.begin(); });
    return generation;
}

// The generation is a temporary that lives until runToEnd() returns, so the sink is not held any
// longer than this call.
void ReportEngine::generate(PageSink &sink)
{
    start(sink)->runToEnd();
}

ReportDocument ReportEngine::generate()
{
    ReportDocument doc;
    generate(doc);
    return doc;
}

} // namespace korva::reporting
