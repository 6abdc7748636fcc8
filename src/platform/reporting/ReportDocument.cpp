/*
 * Searches a page's items in drawing order for its texts, and lets a document keep the pages sent
 * to it. The pointers returned by the lookups lead into the page's own items, so they hold only
 * while that vector is unchanged. Beginning a document empties it first.
 */
#include "reporting/ReportDocument.h"

namespace korva::reporting {

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem &item : items)
        if (const auto *t = std::get_if<TextItem>(&item)) out << t->text;
    return out;
}

const TextItem *Page::findByName(const QString &elementName) const
{
    for (const PageItem &item : items)
        if (const auto *t = std::get_if<TextItem>(&item); t && t->name == elementName) return t;
    return nullptr;
}

const TextItem *Page::findText(const QString &text) const
{
    for (const PageItem &item : items)
        if (const auto *t = std::get_if<TextItem>(&item); t && t->text == text) return t;
    return nullptr;
}

std::vector<const TextItem *> Page::textsByName(const QString &elementName) const
{
    std::vector<const TextItem *> out;
    for (const PageItem &item : items)
        if (const auto *t = std::get_if<TextItem>(&item); t && t->name == elementName) out.push_back(t);
    return out;
}

// Leaves the name and page size alone; beginDocument() overwrites them.
void ReportDocument::clear()
{
    pages.clear();
    outline.clear();
    info = DocumentInfo();
}

void ReportDocument::beginDocument(const ReportLayout &report)
{
    // Virtual: a derived document that overrides it drops its own pages here too.
    clear();
    documentName = report.pageSetup.documentName;
    pageWidth = report.pageSetup.pageWidth();
    pageHeight = report.pageSetup.pageHeight();
}

void ReportDocument::addPage(Page &&page)
{
    pages.push_back(std::move(page));
}

} // namespace korva::reporting
