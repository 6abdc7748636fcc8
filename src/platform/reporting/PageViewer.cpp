/*
 * Shows a report's pages while they are being made, with thumbnails, zoom, search and printing.
 * The driver writes pages into m_screen, whose onPage callback reaches pageArrived(); that updates
 * the thumbnails and the search before telling the navigator, whose currentChanged comes back to
 * pageShown() to scroll and repaint. The canvas and the thumbnail delegate read pages from the
 * document when painting. The scale in m_dotsPerMm, set by updateLayout(), is shared by painting,
 * hit positions and the wheel zoom.
 */
#include "reporting/PageViewer.h"
#include "core/Exceptions.h"
#include "reporting/GenerationDriver.h"
#include "reporting/PageNavigator.h"
#include "reporting/PagePainter.h"
#include "reporting/PrinterDevice.h"
#include "ui/Application.h"
#include <QAbstractListModel>
#include <QCache>
#include <QDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace korva::reporting {

namespace {
constexpr int kThumbnailWidth = 110;
const QColor kHitColor(255, 230, 0, 110);
const QColor kCurrentHitColor(255, 140, 0, 150);
} // namespace

// Draws the current page, framed by the dead space, with the find hits.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(PageViewer *viewer) : QWidget(nullptr), m_viewer(viewer)
    {
        setFocusPolicy(Qt::NoFocus);
        // Qt then does not clear the widget beforehand, so paintEvent() has to cover all of it,
        // which its first fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const ReportDocument &doc = m_viewer->document();
        const int n = m_viewer->navigator().current();
        // The navigator can still name a page after the document was emptied, as between
        // clearPages() and the reset that follows it in setReport().
        if (n < 1 || n > doc.pageCount()) return;
        const Page *read = nullptr;
        try {
            read = &doc.pageAt(n - 1);
        } catch (const Exception &e) {
            // Nothing may raise while painting: the reason takes the page's place.
            painter.setPen(palette().color(QPalette::BrightText));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, e.message());
            return;
        }
        const Page &page = *read;
        const double s = m_viewer->dotsPerMm();
        const int d = m_viewer->deadSpace();
        const QRectF paper(d, d, page.width * s, page.height * s);
        painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(paper, palette().color(QPalette::Base));
        painter.setClipRect(paper);
        // Hits under the text, as a marker pen would.
        const auto &hits = m_viewer->search().hits();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            // Skipped before hitRect(), which reads the hit's page through pageAt(): reading
            // several other pages here could make a PackedDocument drop the one `page` refers to.
            if (hits[i].page != n) continue;
            const QRectF mm = m_viewer->hitRect(hits[i]);
            painter.fillRect(QRectF(paper.topLeft() + mm.topLeft() * s, mm.size() * s),
                             int(i) == m_viewer->currentHit() ? kCurrentHitColor : kHitColor);
        }
        paintPage(painter, page, s, paper.topLeft(), &m_fonts);
    }

private:
    PageViewer *m_viewer;
    FontCache m_fonts;
};

// The generated pages as a list for the thumbnails panel.
class ThumbnailModel : public QAbstractListModel {
public:
    explicit ThumbnailModel(QObject *parent) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) return QString::number(index.row() + 1);
        return {};
    }
    // Growing announces only the new rows, so the view keeps its selection and scroll position
    // while pages arrive: from 5 to 7 rows, rows 5 and 6 are inserted. Shrinking resets the whole
    // model.
    void setRows(int rows)
    {
        if (rows == m_rows) return;
        if (rows < m_rows) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }

private:
    int m_rows = 0;
};

// Paints a page in small, made when its row is first painted and kept while
// it is among the recent ones.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(PageViewer *viewer, QObject *parent) : QStyledItemDelegate(parent), m_viewer(viewer) {}

    int rendered = 0; // thumbnails drawn so far (lazily)

    void clear() { m_cache.clear(); }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // One size for all rows, as uniform item sizes require. A page of 210 by 297 mm gives 126
        // by 181: 110 wide plus 16, and 155 high plus 26 for the margins and the page number.
        return QSize(kThumbnailWidth + 16, int(kThumbnailWidth * pageRatio()) + 26);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int pageNo = index.row() + 1;
        const QRect cell = option.rect.adjusted(4, 4, -4, -4);
        if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
        const QImage &image = thumbnail(pageNo);
        const QRect frame(cell.left() + (cell.width() - image.width()) / 2, cell.top(), image.width(), image.height());
        painter->fillRect(frame.translated(2, 2), option.palette.color(QPalette::Shadow));
        painter->drawImage(frame.topLeft(), image);
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                              : option.palette.color(QPalette::WindowText));
        painter->drawText(QRect(cell.left(), frame.bottom() + 2, cell.width(), 16), Qt::AlignCenter,
                          QString::number(pageNo));
    }

private:
    double pageRatio() const
    {
        const ReportDocument &doc = m_viewer->document();
        return doc.pageWidth > 0 ? doc.pageHeight / doc.pageWidth : 297.0 / 210.0;
    }

    // The cache owns the image. Each entry costs 1 of its 120, so a new image survives its own
    // insertion, and the reference holds until a later insertion evicts it or the cache is
    // cleared.
    const QImage &thumbnail(int pageNo) const
    {
        if (QImage *cached = m_cache.object(pageNo)) return *cached;
        auto *image = new QImage;
        try {
            const Page &page = m_viewer->document().pageAt(pageNo - 1);
            const double s = kThumbnailWidth / page.width;
            *image = QImage(kThumbnailWidth, int(page.height * s), QImage::Format_RGB32);
            image->fill(Qt::white);
            // Declared inside the try block, so that on an exception the painter ends before the
            // handler assigns a new image.
            QPainter p(image);
            paintPage(p, page, s, QPointF(), &m_fonts);
        } catch (const Exception &) {
            // A page that cannot be read back (the page view says why).
            *image = QImage(kThumbnailWidth, int(kThumbnailWidth * pageRatio()), QImage::Format_RGB32);
            image->fill(Qt::gray);
        }
        ++const_cast<ThumbnailDelegate *>(this)->rendered;
        m_cache.insert(pageNo, image);
        return *image;
    }

    PageViewer *m_viewer;
    mutable QCache<int, QImage> m_cache{120};
    mutable FontCache m_fonts;
};

PageViewer::PageViewer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto *body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // Thumbnails.
    m_thumbnails = new QListView(this);
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_thumbnails->setFocusPolicy(Qt::NoFocus); // the keys stay with the window's controls
    m_thumbnails->setUniformItemSizes(true);   // only the rows in view are drawn
    m_thumbnails->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbnails->setFixedWidth(kThumbnailWidth + 40);
    m_thumbnailModel = new ThumbnailModel(this);
    m_thumbnails->setModel(m_thumbnailModel);
    m_thumbnails->setItemDelegate(new ThumbnailDelegate(this, m_thumbnails));
    m_thumbnails->hide();
    body->addWidget(m_thumbnails);
    // clicked is sent for mouse clicks, so setCurrentIndex() in pageShown() does not come back
    // here as a request.
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex &index) { ui::guarded([&] { m_navigator->gotoPage(index.row() + 1); }); });

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("scrollBox"));
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollBox->setBackgroundRole(QPalette::Dark);
    m_scrollBox->viewport()->setBackgroundRole(QPalette::Dark);
    m_scrollBox->viewport()->setAutoFillBackground(true);
    m_scrollBox->viewport()->installEventFilter(this);
    m_canvas = new PageCanvas(this);
    m_canvas->setObjectName(QStringLiteral("pageCanvas"));
    // The scroll area takes ownership of the canvas but does not resize it: its size comes from
    // updateLayout().
    m_scrollBox->setWidget(m_canvas);
    m_scrollBox->setWidgetResizable(false);
    body->addWidget(m_scrollBox, 1);

    m_driver = new GenerationDriver(this);
    // These signals report what happens in slices. When start() or finish() completes the report
    // or raises, the methods calling them do the same work themselves.
    connect(m_driver, &GenerationDriver::finished, this, [this] { generationEnded(); });
    connect(m_driver, &GenerationDriver::failing, this, [this] { dropPages(); });
    connect(m_driver, &GenerationDriver::failed, this, [this] { emit generationFailed(); });
    m_navigator = new PageNavigator([this] { return pageCount(); }, [this] { return isGenerating(); }, this);
    connect(m_navigator, &PageNavigator::currentChanged, this, [this](int n, bool first) { pageShown(n, first); });
    connect(m_navigator, &PageNavigator::statusChanged, this, [this] { showPageStatus(); });
    m_screen.onPage = [this](int pageNumber) { pageArrived(pageNumber); };
    updateLayout();
}

PageViewer::~PageViewer()
{
    // The generation writes into m_screen, which goes before the driver (a child).
    m_driver->stop();
}

QWidget *PageViewer::canvas() const
{
    return m_canvas;
}

bool PageViewer::isGenerating() const
{
    return m_driver->isRunning();
}

void PageViewer::clearPages()
{
    // Stopped before the document is emptied, so that no slice adds a page to it. The navigator's
    // current page is left to the caller, as setReport() needs to learn from reset() whether one
    // was shown.
    cancelGeneration();
    m_screen.document.clear();
    m_search.reset();
    m_currentHit = -1;
    m_navigator->cancelAwaited();
    m_thumbnailModel->setRows(0);
    static_cast<ThumbnailDelegate *>(m_thumbnails->itemDelegate())->clear();
    emit hitsChanged();
}

void PageViewer::setReport(const ReportLayout *report)
{
    clearPages();
    m_report = report;
    if (m_navigator->reset()) emit pageChanged();
    updateLayout();
    setStatus(QString());
}

// A report complete with its first page has already ended in startGeneration(); finishGeneration()
// then finds nothing running and returns, so generationFinished is sent once.
void PageViewer::generate()
{
    startGeneration();
    finishGeneration();
}

void PageViewer::startGeneration()
{
    clearPages();
    m_navigator->reset();
    updateLayout();
    if (!m_report) return;
    try {
        // The first page arrives during this call, through pageArrived(), so the navigator has to
        // be reset before it for the page to count as the first.
        if (!m_driver->start(*m_report, m_screen)) generationEnded();
    } catch (...) {
        dropPages();
        throw;
    }
    if (m_navigator->current() == 0) { // a report without pages
        updateLayout();
        emit pageChanged();
    }
    showPageStatus();
}

void PageViewer::cancelGeneration()
{
    // Read before stop(), after which it would be false. The pages made stay, and the status
    // changes from an open total to their number.
    const bool wasGenerating = isGenerating();
    m_driver->stop();
    m_navigator->cancelAwaited();
    if (wasGenerating) showPageStatus();
}

void PageViewer::finishGeneration()
{
    if (!isGenerating()) return;
    try {
        m_driver->finish();
    } catch (...) {
        dropPages();
        throw;
    }
    generationEnded();
}

// A failed generation leaves nothing half made on screen.
void PageViewer::dropPages()
{
    m_driver->stop();
    m_screen.document.clear();
    m_search.reset();
    m_thumbnailModel->setRows(0);
    m_currentHit = -1;
    // The reset comes before updateLayout() and the signals, so that listeners and the repaint
    // find no current page in an empty document.
    const bool hadPage = m_navigator->reset();
    setStatus(QString());
    updateLayout();
    if (hadPage) emit pageChanged();
    emit hitsChanged();
}

void PageViewer::generationEnded()
{
    m_navigator->generationEnded();
    showPageStatus();
    emit generationFinished();
}

void PageViewer::pageArrived(int pageNumber)
{
    // The row must exist before the navigator runs, since pageShown() selects the new page's row
    // in the model.
    m_thumbnailModel->setRows(pageCount());
    if (m_search.isActive()) {
        const std::size_t before = m_search.hits().size();
        m_search.scan(m_screen.document);
        if (m_search.hits().size() > before) {
            // `before` is the index of the first new hit. The view goes to it only when no hit was
            // current, so hits found later do not move the reader.
            if (m_currentHit < 0) goToHit(int(before));
            emit hitsChanged();
        }
    }
    m_navigator->pageArrived(pageNumber);
    showPageStatus();
}

// The navigator moved to a page: it is shown from its top.
void PageViewer::pageShown(int pageNo, bool first)
{
    // The first page may bring a paper size of its own in the document. Later pages keep the
    // horizontal position, so that a reader zoomed in stays on the same column.
    if (first) updateLayout();
    m_scrollBox->verticalScrollBar()->setValue(0);
    if (first) m_scrollBox->horizontalScrollBar()->setValue(0);
    m_thumbnails->setCurrentIndex(m_thumbnailModel->index(pageNo - 1));
    m_canvas->update();
    emit pageChanged();
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateLayout();
    emit zoomChanged();
}

void PageViewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::clamp(percentage, 1, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    updateLayout();
    emit zoomChanged();
}

void PageViewer::setStatus(const QString &text)
{
    if (text == m_status) return;
    m_status = text;
    emit statusChanged();
}

void PageViewer::showPageStatus()
{
    QString text = m_navigator->statusText();
    if (m_search.isActive()) {
        const std::size_t n = m_search.hits().size();
        const QString count = n == 0   ? QStringLiteral("Nenhuma ocorrência")
                              : n == 1 ? QStringLiteral("1 ocorrência")
                                       : QStringLiteral("%1 ocorrências").arg(n);
        text = text.isEmpty() ? count : text + QStringLiteral(" - ") + count;
    }
    setStatus(text);
}

void PageViewer::updateLayout()
{
    const ReportDocument &doc = m_screen.document;
    const double pw = doc.pageWidth > 0 ? doc.pageWidth : (m_report ? m_report->pageSetup.pageWidth() : 210.0);
    const double ph = doc.pageHeight > 0 ? doc.pageHeight : (m_report ? m_report->pageSetup.pageHeight() : 297.0);
    const int d = deadSpace();
    // The size without scroll bars, whether or not they show now, so the result does not depend on
    // the previous layout.
    const QSize avail = m_scrollBox->maximumViewportSize();
    const int bar = m_scrollBox->verticalScrollBar()->sizeHint().width();
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: {
        double s = (avail.width() - 2 * d) / pw;
        // A page too tall at full width needs the vertical bar, so the bar's width is taken off.
        // With 900 by 700 available, 10 of dead space and a bar 15 wide, a 210 by 297 page first
        // gets 880 / 210 = 4.19, would stand about 1265 high, and ends at 865 / 210 = 4.12.
        if (ph * s + 2 * d > avail.height()) s = (avail.width() - bar - 2 * d) / pw;
        m_dotsPerMm = s;
        break;
    }
    case ZoomSetting::WholePage:
        m_dotsPerMm = std::min((avail.width() - 2 * d) / pw, (avail.height() - 2 * d) / ph);
        break;
    case ZoomSetting::Percentage: m_dotsPerMm = logicalDpiX() / 25.4 * m_zoomPercentage / 100.0; break;
    }
    // A window smaller than its dead space would give a zero or negative scale.
    m_dotsPerMm = std::max(m_dotsPerMm, 0.05);
    // Rounded down, so that a page fitted to the window never gains a scroll bar.
    const QSize size(static_cast<int>(std::floor(pw * m_dotsPerMm + 1e-6)) + 2 * d,
                     static_cast<int>(std::floor(ph * m_dotsPerMm + 1e-6)) + 2 * d);
    if (m_canvas->size() != size) m_canvas->resize(size);
    m_canvas->update();
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void PageViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateLayout();
}

// ---------------------------------------------------------------- thumbnails

bool PageViewer::thumbnailsVisible() const
{
    // isHidden() rather than !isVisible(): it tells what was set, even while the viewer itself is
    // not on screen.
    return !m_thumbnails->isHidden();
}

void PageViewer::setThumbnailsVisible(bool on)
{
    if (on == thumbnailsVisible()) return;
    m_thumbnails->setVisible(on);
    if (const int shown = m_navigator->current(); on && shown > 0)
        m_thumbnails->scrollTo(m_thumbnailModel->index(shown - 1));
    updateLayout();
    emit thumbnailsVisibleChanged(on);
}

// ---------------------------------------------------------------- find

void PageViewer::find(const QString &text, bool ignoreAccents)
{
    m_search.setText(text, ignoreAccents);
    m_search.scan(m_screen.document);
    m_currentHit = -1;
    // The first hit from the page shown on.
    const auto &hits = m_search.hits();
    // With page 4 shown and hits on pages 2, 5 and 9, this picks index 1; with page 10 shown none
    // follows, and it wraps to index 0.
    int first = -1;
    for (std::size_t i = 0; i < hits.size() && first < 0; ++i)
        if (hits[i].page >= m_navigator->current()) first = int(i);
    if (first < 0 && !hits.empty()) first = 0;
    if (first >= 0) goToHit(first);
    m_canvas->update();
    showPageStatus();
    emit hitsChanged();
}

void PageViewer::findNext()
{
    const int n = int(m_search.hits().size());
    // With no current hit, -1 + 1 gives the first; after the last of 3, (2 + 1) % 3 gives it
    // again.
    if (n > 0) goToHit((m_currentHit + 1) % n);
}

void PageViewer::findPrevious()
{
    const int n = int(m_search.hits().size());
    if (n > 0) goToHit(m_currentHit <= 0 ? n - 1 : m_currentHit - 1);
}

QRectF PageViewer::hitRect(const SearchHit &hit)
{
    const Page &page = m_screen.document.pageAt(hit.page - 1);
    const auto &t = std::get<TextItem>(page.items[static_cast<std::size_t>(hit.item)]);
    try {
        // Where the painter starts the text: by its decided cut.
        const double whole = m_metrics.drawnCut(t).width;
        double x = t.box.left();
        if (t.alignment == Alignment::Right) x = t.box.right() - whole;
        else if (t.alignment == Alignment::Center) x = t.box.left() + (t.box.width() - whole) / 2;
        // All in millimetres. For right-aligned text 40 wide in a box ending at 100, the text
        // starts at 60, and a hit after 10 of preceding text starts at 70.
        x += m_metrics.width(t.font, t.text.left(hit.from));
        const double w = m_metrics.width(t.font, t.text.mid(hit.from, hit.length));
        return QRectF(x, t.box.top(), w, m_metrics.lineHeight(t.font));
    } catch (const Exception &) {
        // A face that cannot be measured (see FontFaces.h) marks the text's
        // whole box: this runs while the page is painted, where nothing may raise.
        return t.box;
    }
}

void PageViewer::goToHit(int index)
{
    const auto &hits = m_search.hits();
    if (index < 0 || index >= int(hits.size())) return;
    m_currentHit = index;
    const SearchHit hit = hits[static_cast<std::size_t>(index)];
    // showPage() and not gotoPage(), so that an awaited page stays awaited. It scrolls a new page
    // to its top, so the hit can be brought into view only afterwards.
    m_navigator->showPage(hit.page);
    // Scrolled so that the hit stands in view, with a margin.
    const QRectF mm = hitRect(hit);
    const QPointF centre = (QPointF(deadSpace(), deadSpace()) + mm.center() * m_dotsPerMm);
    m_scrollBox->ensureVisible(int(centre.x()), int(centre.y()), int(mm.width() * m_dotsPerMm / 2) + 40,
                               int(mm.height() * m_dotsPerMm / 2) + 60);
    m_canvas->update();
    showPageStatus();
    emit hitsChanged();
}

// ---------------------------------------------------------------- wheel

bool PageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollBox->viewport() && event->type() == QEvent::Wheel) {
        bool handled = false;
        ui::guarded([&] { handled = wheel(static_cast<QWheelEvent *>(event)); });
        // True keeps the event from the scroll area; false leaves it to scroll as usual.
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

// Ctrl+wheel zooms; the wheel pages once the page's end is reached.
bool PageViewer::wheel(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) return false;
    if (event->modifiers() & Qt::ControlModifier) {
        // Worked out from the scale in use, so zooming from a fitted page starts at what is seen:
        // 4.19 dots per millimetre at 96 dpi is 111, which goes to 136 or 86. Below 100 the steps
        // are 10, and zooming out stops at 10.
        const int current = int(std::lround(m_dotsPerMm * 25.4 / logicalDpiX() * 100.0));
        const int step = current >= 100 ? 25 : 10;
        setZoomPercentage(delta > 0 ? current + step : std::max(10, current - step));
        return true;
    }
    QScrollBar *v = m_scrollBox->verticalScrollBar();
    const int shown = m_navigator->current();
    if (delta < 0 && v->value() >= v->maximum() && (shown < pageCount() || isGenerating())) {
        m_navigator->nextPage();
        v->setValue(0);
        return true;
    }
    if (delta > 0 && v->value() <= v->minimum() && shown > 1) {
        m_navigator->priorPage();
        // Comes after priorPage(), whose page change scrolls to the top: paging back goes on from
        // the end of the page before.
        v->setValue(v->maximum());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- printing

bool PageViewer::print()
{
    if (!m_report || pageCount() == 0) return false;
    // Makes the pages still to come, so that the whole report is printed; a failure here
    // propagates after the pages are dropped.
    finishGeneration();
    if (pageCount() == 0) return false;
    PrinterDevice device(*m_report, window());
    device.onPrintPage = [this](int n) { setStatus(QStringLiteral("Imprimindo página %1...").arg(n)); };
    bool printed = false;
    try {
        printed = device.print(m_screen.document);
    } catch (...) {
        // The progress text must not stay behind when printing raises.
        showPageStatus();
        throw;
    }
    showPageStatus();
    return printed;
}

void previewReport(const ReportLayout &report, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(report.pageSetup.documentName);
    dialog.resize(900, 700);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *viewer = new PageViewer(&dialog);
    viewer->setObjectName(QStringLiteral("viewer"));
    layout->addWidget(viewer);
    viewer->setReport(&report);
    // Makes the first page before the dialog opens, so an error in it reaches the caller; the
    // remaining slices run in the event loop of exec(). The viewer keeps only a pointer to the
    // report, which has to stay valid until the dialog is gone. Closing the dialog early ends the
    // generation through the viewer's destructor.
    viewer->startGeneration();
    dialog.exec();
}

} // namespace korva::reporting
