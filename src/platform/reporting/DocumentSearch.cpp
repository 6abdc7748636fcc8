#include "reporting/DocumentSearch.h"

namespace korva::reporting {

QString DocumentSearch::fold(const QString &text, bool ignoreAccents)
{
    QString out = text;
    for (QChar &c : out) {
        if (ignoreAccents && c.decompositionTag() == QChar::Canonical) {
            // The base letter of a precomposed one: "á" -> "a", "Ç" -> "C".
            const QString parts = c.decomposition();
            if (!parts.isEmpty()) c = parts.at(0);
        }
        c = c.toCaseFolded();
    }
    return out;
}

void DocumentSearch::setText(const QString &text, bool ignoreAccents)
{
    m_text = text;
    m_ignoreAccents = ignoreAccents;
    m_needle = fold(text, ignoreAccents);
    reset();
}

void DocumentSearch::reset()
{
    m_scannedPages = 0;
    m_hits.clear();
}

void DocumentSearch::scan(const ReportDocument &document)
{
    if (m_needle.isEmpty()) {
        m_scannedPages = document.pageCount();
        return;
    }
    for (; m_scannedPages < document.pageCount(); ++m_scannedPages) {
        const Page &page = document.pageAt(m_scannedPages);
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            const auto *t = std::get_if<TextItem>(&page.items[i]);
            if (!t || t->text.size() < m_needle.size()) continue;
            const QString hay = fold(t->text, m_ignoreAccents);
            for (qsizetype at = hay.indexOf(m_needle); at >= 0; at = hay.indexOf(m_needle, at + m_needle.size()))
                m_hits.push_back({page.number, int(i), int(at), int(m_needle.size())});
        }
    }
}

} // namespace korva::reporting
