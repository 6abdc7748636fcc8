#pragma once
// The page viewer: shows one generated page at a time at a zoom, with dead
// space around the page, inside a scroll box; beside it an optional panel of
// page thumbnails. The generation runs in a GenerationDriver, which page is
// shown is its PageNavigator's, and the hits of a find are its
// DocumentSearch's; the viewer paints and takes input. Callers page through
// navigator(); the window around the viewer holds the find bar.
#include "reporting/Devices.h"
#include "reporting/DocumentSearch.h"
#include "reporting/PageNavigator.h"
#include "reporting/TextMetrics.h"
#include <QWidget>
#include <memory>

class QWheelEvent;
class QListView;
class QScrollArea;

namespace korva::reporting {

class GenerationDriver;
class PageCanvas;
class ThumbnailModel;

class PageViewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    const ReportLayout *report() const { return m_report; }
    // Attaching a report drops the pages shown so far (and stops a generation).
    // The viewer only reads it.
    void setReport(const ReportLayout *report);

    // Has the attached report generate all its pages into the viewer and shows
    // the first. Errors of the generation propagate; the viewer is then empty.
    void generate();
    // Generates the first page now and shows it; the rest is generated in
    // slices of the event loop, so the window stays alive. Errors while the
    // first page is made propagate as with generate(); later errors empty the
    // viewer, go to the application's error handler and emit generationFailed.
    void startGeneration();
    // Stops a generation under way; the pages made so far stay.
    void cancelGeneration();
    // Generates the rest now.
    void finishGeneration();
    bool isGenerating() const;

    const ReportDocument &document() const { return m_screen.document; }
    int pageCount() const { return m_screen.document.pageCount(); } // generated so far

    // Which page is shown, and the page asked for that is still to come.
    // Paging goes through it: a page not generated yet is shown once it is,
    // the status saying that it is awaited; numbers outside the report are
    // ignored.
    PageNavigator &navigator() { return *m_navigator; }
    const PageNavigator &navigator() const { return *m_navigator; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    // Sets the percentage and switches the zoom setting to Percentage.
    void setZoomPercentage(int percentage);
    // The scale shown: device pixels per millimetre.
    double dotsPerMm() const { return m_dotsPerMm; }

    int deadSpace() const { return 30; }
    // The scroll box holding the page; its scroll bars may be moved from outside.
    QScrollArea *scrollBox() const { return m_scrollBox; }
    QWidget *canvas() const;

    // Page thumbnails beside the page, drawn as they scroll into view.
    bool thumbnailsVisible() const;
    void setThumbnailsVisible(bool on);
    QListView *thumbnails() const { return m_thumbnails; }

    // Find: the hits of the text in every generated page (pages still to come
    // are searched as they arrive), the current hit highlighted and scrolled
    // into view. An empty text ends the find. findNext and findPrevious go
    // round the hits; without a find they do nothing.
    const DocumentSearch &search() const { return m_search; }
    void find(const QString &text, bool ignoreAccents);
    void findNext();
    void findPrevious();
    int currentHit() const { return m_currentHit; } // index in search().hits(), -1 when none
    // The hit's rectangle on its page, in millimetres.
    QRectF hitRect(const SearchHit &hit);

    QString statusText() const { return m_status; }

    // Prints the whole report on the printer, through the print dialog when
    // the report asks for one (a generation under way is finished first).
    // False when there is nothing to print or the dialog was cancelled.
    bool print();

signals:
    void pageChanged();
    void statusChanged();
    void zoomChanged();
    void thumbnailsVisibleChanged(bool visible);
    void generationFinished();
    void generationFailed();
    // The hits of the find or the current one changed.
    void hitsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PageCanvas;
    void setStatus(const QString &text);
    void showPageStatus();
    void updateLayout();
    void clearPages();
    void pageArrived(int pageNumber);
    void generationEnded();
    void pageShown(int pageNo, bool first);
    void goToHit(int index);
    bool wheel(QWheelEvent *event);
    void dropPages();

    QScrollArea *m_scrollBox = nullptr;
    PageCanvas *m_canvas = nullptr;
    QListView *m_thumbnails = nullptr;
    ThumbnailModel *m_thumbnailModel = nullptr;
    const ReportLayout *m_report = nullptr;
    ScreenDevice m_screen;
    GenerationDriver *m_driver = nullptr;
    PageNavigator *m_navigator = nullptr;
    DocumentSearch m_search;
    TextMetrics m_metrics;
    int m_currentHit = -1;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    double m_dotsPerMm = 1.0;
    QString m_status;
};

// Shows the report's pages in a modal window of the viewer alone.
void previewReport(const ReportLayout &report, QWidget *parent = nullptr);

} // namespace korva::reporting
