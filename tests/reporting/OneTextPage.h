#pragma once
// A generated document of one A4 page holding one line of text near its top,
// for the tests of what the PDF writer makes of a text and its face.
#include "reporting/ReportDocument.h"

namespace korva::testing {

inline reporting::ReportDocument oneTextPage(const QString &text, const reporting::DrawFont &font)
{
    reporting::ReportDocument doc;
    reporting::Page page;
    page.number = 1;
    page.width = 210;
    page.height = 297;
    reporting::TextItem item;
    item.box = QRectF(10, 10, 190, 8);
    item.text = text;
    item.font = font;
    page.items.push_back(item);
    doc.pages.push_back(page);
    return doc;
}

} // namespace korva::testing
