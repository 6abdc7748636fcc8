#pragma once
// The page viewer: shows one generated page at a time at a zoom, with dead
// space around the page, inside a scroll box.
#include "reporting/Devices.h"
#include <QWidget>

class QScrollArea;

namespace korva::reporting {

class PageCanvas;

class PageViewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    ReportLayout *report() const { return m_report; }
    // Attaching a report drops the pages shown so far.
    void setReport(ReportLayout *report);

    // Has the attached report generate its pages into the viewer and shows the
    // first. Errors of the generation propagate; the viewer is then empty.
    void generate();
    const ReportDocument &document() const { return m_screen.document; }
    int pageCount() const { return m_screen.document.pageCount(); }
    int absolutePageNo() const { return m_page; }   // 1-based, 0 when empty

    // Numbers outside the report are ignored.
    void gotoPage(int pageNo);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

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

    QString statusText() const { return m_status; }

    // Prints the pages shown on the printer, through the print dialog when the
    // report asks for one. False when there is nothing to print or the dialog
    // was cancelled.
    bool print();

signals:
    void pageChanged();
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(const QString &text);
    void showPageStatus();
    void updateLayout();

    QScrollArea *m_scrollBox = nullptr;
    PageCanvas *m_canvas = nullptr;
    ReportLayout *m_report = nullptr;
    ScreenDevice m_screen;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    double m_dotsPerMm = 1.0;
    QString m_status;
};

// Shows the report's pages in a modal window of the viewer alone.
void previewReport(ReportLayout &report, QWidget *parent = nullptr);

} // namespace korva::reporting
