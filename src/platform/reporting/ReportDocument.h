#pragma once
// The device-independent result of a generation: pages of positioned texts,
// lines, rectangles and images, every coordinate in millimetres from the
// page's top left corner (margins included).
#include "reporting/ReportLayout.h"
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace korva::reporting {

// A font as it is drawn: the family already mapped to an installed face.
struct DrawFont {
    QString family;
    double size = 8.0; // points
    bool bold = false;
    bool italic = false;

    friend bool operator==(const DrawFont &a, const DrawFont &b) = default;
};

// How a one-line text is drawn in its box. Every text wider than its box by
// more than a small allowance is clipped to the box; a left-aligned one also
// keeps only the characters that fit, so that its clipped tail is not in a
// PDF's text (where it would run into the next column for whoever extracts
// it). Decided by the layout's measure (TextMetrics::cut).
struct TextCut {
    double width = 0;     // the whole text's, mm: where an aligned text starts
    bool clipped = false; // drawn clipped to the box
    qsizetype length = 0; // UTF-16 units of the text drawn (never splits a surrogate pair)
};

// One line of text; `box` is the element's box (the text is top-aligned in it
// and clipped to it when wider).
struct TextItem {
    QRectF box;
    QString text;
    DrawFont font;
    QColor color;
    Alignment alignment = Alignment::Left;
    QString name; // the element that printed it
    // Decided as the page is made, once, and drawn as it says by every device
    // (screen, printer, PDF). An item made without the engine has none; a
    // device then applies the same rule (TextMetrics::drawnCut).
    std::optional<TextCut> cut{};
};

struct LineItem {
    QPointF from;
    QPointF to;
    double weight = 0.75; // points
    QColor color;
    QString name;
};

struct RectItem {
    QRectF box;
    QColor fill; // invalid: no fill
    bool border = false;
    QColor borderColor;
    double borderWeight = 0.75;
    QString name;
};

// A picture already fitted: drawn into `box`, clipped to `clip`.
struct ImageItem {
    QRectF box;
    QRectF clip;
    QImage image;
    QString name;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, ImageItem>;

// An entry of the document's outline: a group's title and where its heading
// stands.
struct OutlineEntry {
    int level = 0; // 0 for the outermost
    QString title;
    int page = 0;     // 1-based
    double top = 0.0; // mm from the page's top edge

    friend bool operator==(const OutlineEntry &a, const OutlineEntry &b) = default;
};

class Page {
public:
    int number = 0;     // 1-based
    double width = 0.0; // mm
    double height = 0.0;
    std::vector<PageItem> items; // in drawing order

    // The texts in drawing order.
    QStringList texts() const;
    // The first text item printed by the named element / holding the text, or nullptr.
    const TextItem *findByName(const QString &elementName) const;
    const TextItem *findText(const QString &text) const;
    std::vector<const TextItem *> textsByName(const QString &elementName) const;
};

// Receives pages as the engine finishes them.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void beginDocument(const ReportLayout &) {}
    virtual void addPage(Page &&page) = 0;
    // An entry for a page already sent or the one being filled; entries come
    // in reading order.
    virtual void addOutlineEntry(const OutlineEntry &) {}
    // The generation's course, for sinks that follow the report's structure
    // rather than its pages: a group starts (before its header prints), a
    // band of the body prints (group headers and footers, detail, summary, the
    // no-data band; not page headers, footers or a heading repeated at the top
    // of a page) with the items it put on the page, a group ends (after its
    // footer). `row` is the record the band printed for.
    virtual void groupStarted(const Group &, int /*row*/) {}
    virtual void bandPrinted(const Band &, int /*row*/, std::span<const PageItem> /*items*/) {}
    virtual void groupEnded(const Group &, int /*row*/) {}
    // The report's document information, once it is final: just before endDocument.
    virtual void setDocumentInfo(const DocumentInfo &) {}
    virtual void endDocument() {}
    // The generation failed: no endDocument will come.
    virtual void abortDocument() {}
};

// Keeps every page.
class ReportDocument : public PageSink {
public:
    QString documentName;
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    std::vector<Page> pages;
    std::vector<OutlineEntry> outline;
    DocumentInfo info;

    virtual int pageCount() const { return static_cast<int>(pages.size()); }
    // The page, 0-based, however the document keeps its pages.
    virtual const Page &pageAt(int index) const { return pages.at(std::size_t(index)); }
    virtual void clear();

    void beginDocument(const ReportLayout &report) override;
    void addPage(Page &&page) override;
    void addOutlineEntry(const OutlineEntry &entry) override { outline.push_back(entry); }
    void setDocumentInfo(const DocumentInfo &documentInfo) override { info = documentInfo; }
};

} // namespace korva::reporting
