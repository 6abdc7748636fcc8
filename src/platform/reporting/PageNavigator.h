#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace korva::reporting {

// Which page a viewer shows among the pages generated so far, and the page
// asked for that is still to come. No widgets: the viewer shows what it says.
class PageNavigator : public QObject {
    Q_OBJECT
public:
    // pageCount: the pages generated so far; generating: whether more may come.
    PageNavigator(std::function<int()> pageCount, std::function<bool()> generating, QObject *parent = nullptr);

    int current() const { return m_page; }    // 1-based, 0 when none
    int awaited() const { return m_awaited; } // 0 when none, -1: the last page

    // No page shown and none awaited; true when a page was shown.
    bool reset();
    void cancelAwaited() { m_awaited = 0; }

    // Numbers outside the report are ignored; a page still to come is awaited.
    void gotoPage(int pageNo);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Shows a page that exists, leaving what is awaited alone.
    void showPage(int pageNo);

    // A page was generated: the first one is shown, and the awaited one.
    void pageArrived(int pageNo);
    // The generation ended: the awaited page is shown when it exists (-1: the last).
    void generationEnded();

    // "Página X de Y" ("…" for Y while generating), what is awaited, or empty.
    QString statusText() const;

signals:
    // The page shown is now pageNo; first: the first page of a generation.
    void currentChanged(int pageNo, bool first);
    // What statusText() says may have changed.
    void statusChanged();

private:
    std::function<int()> m_pageCount;
    std::function<bool()> m_generating;
    int m_page = 0;
    int m_awaited = 0;
};

} // namespace korva::reporting
