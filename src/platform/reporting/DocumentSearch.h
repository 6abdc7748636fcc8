#pragma once
// Text search over generated pages: always without regard to case, and
// optionally without regard to accents ("figado" finds "Fígado"). Pages are
// searched as they are added, so a report still being generated can be
// searched.
#include "reporting/ReportDocument.h"
#include <QString>
#include <vector>

namespace korva::reporting {

// A match inside one text item: characters [from, from + length) of its text.
struct SearchHit {
    int page = 0; // 1-based
    int item = 0; // index in the page's items
    int from = 0;
    int length = 0;

    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

class DocumentSearch {
public:
    // A new search; an empty text finds nothing.
    void setText(const QString &text, bool ignoreAccents);
    const QString &text() const { return m_text; }
    bool ignoresAccents() const { return m_ignoreAccents; }
    bool isActive() const { return !m_needle.isEmpty(); }

    // Searches the pages of the document not searched yet.
    void scan(const ReportDocument &document);
    // Forgets the pages searched (the document was cleared).
    void reset();

    const std::vector<SearchHit> &hits() const { return m_hits; }

    // A text folded for comparing, character by character (so positions stay
    // those of the original): case folded and, when asked, accents dropped.
    static QString fold(const QString &text, bool ignoreAccents);

private:
    QString m_text;
    QString m_needle;
    bool m_ignoreAccents = false;
    int m_scannedPages = 0;
    std::vector<SearchHit> m_hits;
};

} // namespace korva::reporting
