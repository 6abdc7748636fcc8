/*
 * Keeps the page shown and the page awaited, and turns requests and arrivals into currentChanged
 * and statusChanged. A request for a page not yet made is only noted, and only while generating;
 * pageArrived() or generationEnded() settles it later. The page count and the generating state are
 * asked for through the two callbacks at each use, so no copy of them can fall out of step.
 */
#include "reporting/PageNavigator.h"

namespace korva::reporting {

PageNavigator::PageNavigator(std::function<int()> pageCount, std::function<bool()> generating, QObject *parent)
    : QObject(parent), m_pageCount(std::move(pageCount)), m_generating(std::move(generating))
{}

bool PageNavigator::reset()
{
    const bool hadPage = m_page != 0;
    m_page = 0;
    m_awaited = 0;
    return hadPage;
}

void PageNavigator::showPage(int pageNo)
{
    if (pageNo == m_page) return;
    m_page = pageNo;
    emit currentChanged(pageNo, false);
}

void PageNavigator::gotoPage(int pageNo)
{
    if (pageNo < 1) return;
    if (pageNo > m_pageCount()) {
        if (!m_generating()) return;
        m_awaited = pageNo; // shown when it arrives
        emit statusChanged();
        return;
    }
    m_awaited = 0;
    showPage(pageNo);
    emit statusChanged();
}

void PageNavigator::firstPage()
{
    gotoPage(1);
}

void PageNavigator::priorPage()
{
    gotoPage(m_page - 1);
}

void PageNavigator::nextPage()
{
    gotoPage(m_page + 1);
}

void PageNavigator::lastPage()
{
    if (m_generating()) {
        // The last number is not known while generating, so -1 stands for it until
        // generationEnded() replaces it.
        m_awaited = -1;
        emit statusChanged();
        return;
    }
    gotoPage(m_pageCount());
}

void PageNavigator::pageArrived(int pageNo)
{
    // The first page is shown unasked, and a page awaited by then stays awaited.
    if (m_page == 0) {
        m_page = 1;
        emit currentChanged(1, true);
    } else if (m_awaited == pageNo) {
        m_awaited = 0;
        showPage(pageNo);
    }
}

void PageNavigator::generationEnded()
{
    const int count = m_pageCount();
    // With 10 pages made, -1 becomes 10 and an awaited 12 is dropped.
    if (m_awaited == -1) m_awaited = count;
    if (m_awaited > count) m_awaited = 0; // beyond the report: stay
    if (m_awaited > 0) showPage(m_awaited);
    m_awaited = 0;
}

QString PageNavigator::statusText() const
{
    const int count = m_pageCount();
    if (m_awaited != 0)
        return QStringLiteral("Aguardando %1… (%2 páginas geradas)")
            .arg(m_awaited < 0 ? QStringLiteral("a última página") : QStringLiteral("a página %1").arg(m_awaited))
            .arg(count);
    if (count == 0) return QString();
    const QString total = m_generating() ? QStringLiteral("…") : QString::number(count);
    return QStringLiteral("Página %1 de %2").arg(m_page).arg(total);
}

} // namespace korva::reporting
