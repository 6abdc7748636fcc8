#include "reporting/PageViewer.h"
#include "reporting/PagePainter.h"
#include "reporting/ReportEngine.h"
#include <QDialog>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace korva::reporting {

// Draws the current page, framed by the dead space.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(PageViewer *viewer) : QWidget(nullptr), m_viewer(viewer)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const ReportDocument &doc = m_viewer->document();
        const int n = m_viewer->absolutePageNo();
        if (n < 1 || n > doc.pageCount()) return;
        const Page &page = doc.pages[static_cast<std::size_t>(n - 1)];
        const double s = m_viewer->dotsPerMm();
        const int d = m_viewer->deadSpace();
        const QRectF paper(d, d, page.width * s, page.height * s);
        painter.fillRect(paper.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(paper, palette().color(QPalette::Base));
        painter.setClipRect(paper);
        paintPage(painter, page, s, paper.topLeft(), &m_fonts);
    }

private:
    PageViewer *m_viewer;
    FontCache m_fonts;
};

PageViewer::PageViewer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("scrollBox"));
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollBox->setBackgroundRole(QPalette::Dark);
    m_scrollBox->viewport()->setBackgroundRole(QPalette::Dark);
    m_scrollBox->viewport()->setAutoFillBackground(true);
    m_canvas = new PageCanvas(this);
    m_canvas->setObjectName(QStringLiteral("pageCanvas"));
    m_scrollBox->setWidget(m_canvas);
    m_scrollBox->setWidgetResizable(false);
    layout->addWidget(m_scrollBox);
    m_screen.onPage = [this](const Page &page) {
        setStatus(QStringLiteral("Gerando página %1...").arg(page.number));
    };
    updateLayout();
}

PageViewer::~PageViewer() = default;

QWidget *PageViewer::canvas() const
{
    return m_canvas;
}

void PageViewer::setReport(ReportLayout *report)
{
    m_report = report;
    m_screen.document.clear();
    if (m_page != 0) {
        m_page = 0;
        emit pageChanged();
    }
    updateLayout();
    setStatus(QString());
}

void PageViewer::generate()
{
    m_screen.document.clear();
    m_page = 0;
    updateLayout();
    if (!m_report) return;
    try {
        ReportEngine(*m_report).generate(m_screen);
    } catch (...) {
        m_screen.document.clear();
        setStatus(QString());
        m_canvas->update();
        throw;
    }
    m_page = m_screen.document.pageCount() > 0 ? 1 : 0;
    updateLayout();
    m_scrollBox->verticalScrollBar()->setValue(0);
    m_scrollBox->horizontalScrollBar()->setValue(0);
    emit pageChanged();
    showPageStatus();
}

void PageViewer::gotoPage(int pageNo)
{
    if (pageNo < 1 || pageNo > pageCount() || pageNo == m_page) return;
    m_page = pageNo;
    m_scrollBox->verticalScrollBar()->setValue(0);
    m_canvas->update();
    emit pageChanged();
    showPageStatus();
}

void PageViewer::firstPage() { gotoPage(1); }
void PageViewer::priorPage() { gotoPage(m_page - 1); }
void PageViewer::nextPage() { gotoPage(m_page + 1); }
void PageViewer::lastPage() { gotoPage(pageCount()); }

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateLayout();
}

void PageViewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::max(1, percentage);
    m_zoomSetting = ZoomSetting::Percentage;
    updateLayout();
}

void PageViewer::setStatus(const QString &text)
{
    if (text == m_status) return;
    m_status = text;
    emit statusChanged();
}

void PageViewer::showPageStatus()
{
    if (pageCount() == 0) setStatus(QString());
    else setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

void PageViewer::updateLayout()
{
    const ReportDocument &doc = m_screen.document;
    const double pw = doc.pageWidth > 0 ? doc.pageWidth : (m_report ? m_report->pageSetup.pageWidth() : 210.0);
    const double ph = doc.pageHeight > 0 ? doc.pageHeight : (m_report ? m_report->pageSetup.pageHeight() : 297.0);
    const int d = deadSpace();
    const QSize avail = m_scrollBox->maximumViewportSize();
    const int bar = m_scrollBox->verticalScrollBar()->sizeHint().width();
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: {
        double s = (avail.width() - 2 * d) / pw;
        if (ph * s + 2 * d > avail.height()) s = (avail.width() - bar - 2 * d) / pw;
        m_dotsPerMm = s;
        break;
    }
    case ZoomSetting::WholePage:
        m_dotsPerMm = std::min((avail.width() - 2 * d) / pw, (avail.height() - 2 * d) / ph);
        break;
    case ZoomSetting::Percentage:
        m_dotsPerMm = logicalDpiX() / 25.4 * m_zoomPercentage / 100.0;
        break;
    }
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

bool PageViewer::print()
{
    if (!m_report || pageCount() == 0) return false;
    PrinterDevice device(*m_report, window());
    device.onPrintPage = [this](int n) { setStatus(QStringLiteral("Imprimindo página %1...").arg(n)); };
    bool printed = false;
    try {
        printed = device.print(m_screen.document);
    } catch (...) {
        showPageStatus();
        throw;
    }
    showPageStatus();
    return printed;
}

void previewReport(ReportLayout &report, QWidget *parent)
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
    viewer->generate();
    dialog.exec();
}

} // namespace korva::reporting
