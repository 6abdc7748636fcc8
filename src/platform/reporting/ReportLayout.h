#pragma once
// The banded report model: page setup, output settings, bands, groups and the
// printable elements, all positioned in millimetres. The engine (ReportEngine)
// turns a layout and its data into a device-independent ReportDocument.
#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <ranges>
#include <unordered_map>
#include <vector>

class QWidget;

namespace korva::reporting {

class Band;
class DataPipeline;
class Group;
class ReportLayout;

constexpr double kMmPerPoint = 25.4 / 72.0;

// What an owner read through a const reference gives out of the objects it
// owns: each one read-only.
template <class T>
auto readOnly(const std::vector<std::unique_ptr<T>> &owned)
{
    return owned | std::views::transform([](const std::unique_ptr<T> &p) -> const T * { return p.get(); });
}

// A font as a layout names it ("Arial"); devices map it to an installed face.
struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8.0; // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    static Font arial(double size, bool bold = false, bool italic = false)
    {
        Font f;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
        return f;
    }
};

enum class Alignment { Left, Center, Right };

enum class ElementKind { Label, DataText, RunningSum, Line, Shape, Image, Memo, SystemVariable };

// Every printable element: a box in millimetres relative to its band (top from
// the band's top, left from the page's left margin), a visibility switch and a
// free integer tag for the code that drives the layout. The engine only reads
// elements: what a generation accumulates (sums, values printed last) is kept
// by the generation, so one layout can be generated twice at the same time.
class Element {
public:
    virtual ~Element() = default;
    ElementKind kind() const { return m_kind; }
    const Band *band() const { return m_band; }
    Band *band() { return m_band; }

    QString name;
    bool visible = true;
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    int tag = 0;
    // Printed only when its band is printed again at the top of a page, for
    // a group that continues there (Group::reprintHeaderOnNewPage).
    bool continuationOnly = false;

    void setBounds(double l, double t, double w, double h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }

protected:
    explicit Element(ElementKind kind) : m_kind(kind) {}

private:
    friend class Band;
    ElementKind m_kind;
    Band *m_band = nullptr;
};

// Elements that print one line of text in their box.
class TextElement : public Element {
public:
    Font font;
    Alignment alignment = Alignment::Left;
    // The box takes the width of the text; the edge opposite the alignment moves
    // (a right-aligned text keeps its right edge).
    bool autoSize = false;

protected:
    using Element::Element;
};

class Label : public TextElement {
public:
    Label() : TextElement(ElementKind::Label) {}
    QString text;
};

// The value of a field of the report's pipeline at the current record.
class DataText : public TextElement {
public:
    DataText() : TextElement(ElementKind::DataText) {}
    QString fieldName;
    // formatFloat pattern for numbers ("#,0.000;-#,0.000"), formatDateTime
    // pattern for dates ("dd/mm/yyyy"); empty prints the plain value.
    QString displayFormat;
    // Prints only when the value differs from the one it printed last.
    bool suppressRepeatedValues = false;
    // With suppressRepeatedValues: prints again on the first record after this
    // group (or any group outside it) breaks.
    Group *reprintOnGroupBreak = nullptr;
    // With suppressRepeatedValues: prints again on the first record of a page.
    bool reprintOnNewPage = false;
};

// The running sum of a field over the records printed so far; it restarts
// after its reset group's footer (the whole report when no group is given).
// The sum itself belongs to each generation (ReportGeneration::runningSum).
class RunningSum : public TextElement {
public:
    RunningSum() : TextElement(ElementKind::RunningSum) {}
    QString fieldName;
    QString displayFormat; // formatFloat pattern; empty prints the plain number
    Group *resetGroup = nullptr;
};

// A line along one edge of the element's box.
class Line : public Element {
public:
    enum class Position { Top, Bottom, Left, Right };
    Line() : Element(ElementKind::Line) {}
    Position position = Position::Top;
    double weight = 0.75; // points
    QColor color = Qt::black;
};

// A rectangle with an optional fill and an optional border.
class Shape : public Element {
public:
    Shape() : Element(ElementKind::Shape) {}
    QColor fillColor; // invalid: no fill
    bool border = true;
    QColor borderColor = Qt::black;
    double borderWeight = 0.75; // points
};

class Image : public Element {
public:
    Image() : Element(ElementKind::Image) {}
    QImage picture;
    bool stretch = false;    // scale the picture to the box
    bool keepAspect = false; // when stretching, keep the picture's proportions
    bool center = false;     // centre the picture in the box
};

// Text wrapped at word boundaries to the box's width; with stretch the band
// grows to hold every line. Prints its text, or a field when one is named.
class Memo : public TextElement {
public:
    Memo() : TextElement(ElementKind::Memo) {}
    QString text;
    QString fieldName;
    bool stretch = true;
};

class SystemVariable : public TextElement {
public:
    enum class Variable { PageNumber, DateTime };
    SystemVariable() : TextElement(ElementKind::SystemVariable) {}
    Variable variable = Variable::PageNumber;
    QString displayFormat = QStringLiteral("dd/mm/yyyy hh:mm"); // for DateTime
};

enum class BandKind { PageHeader, GroupHeader, GroupFooter, Detail, NoData, Summary, PageFooter };

// A horizontal strip of the page holding elements. Its before-print handler
// decides, for the record the pipeline is on, whether the band prints: it
// runs as the band is about to print, and also when the engine measures what
// a group kept together needs, for each record it measures. It only reads the
// layout, so that what is measured is what prints.
class Band {
public:
    using BeforePrint = std::function<bool(const Band &)>;

    Band(BandKind kind, ReportLayout *report) : m_kind(kind), m_report(report) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind kind() const { return m_kind; }
    const ReportLayout *report() const { return m_report; }
    ReportLayout *report() { return m_report; }
    const Group *group() const { return m_group; }
    Group *group() { return m_group; }

    QString name;
    double height = 0.0; // mm; stretching memos may make a print taller
    bool visible = true;
    BeforePrint beforePrint;

    template <class T>
    T &add(const QString &elementName = QString())
    {
        auto e = std::make_unique<T>();
        T &ref = *e;
        ref.name = elementName;
        adopt(std::move(e));
        return ref;
    }
    Label &addLabel(const QString &elementName, const QString &text, double left, double top, const Font &font = Font(),
                    Alignment alignment = Alignment::Left, double width = 0.0);
    DataText &addDataText(const QString &elementName, const QString &fieldName, double left, double top, double width,
                          const Font &font = Font(), Alignment alignment = Alignment::Left,
                          const QString &displayFormat = QString());
    RunningSum &addRunningSum(const QString &elementName, const QString &fieldName, Group *resetGroup, double left,
                              double top, double width, const Font &font = Font(),
                              Alignment alignment = Alignment::Right, const QString &displayFormat = QString());
    Line &addLine(const QString &elementName, double left, double top, double width, double weight = 0.75);
    Shape &addShape(const QString &elementName, double left, double top, double width, double height,
                    const QColor &fill, bool border);
    SystemVariable &addSystemVariable(const QString &elementName, SystemVariable::Variable variable, double left,
                                      double top, double width, const Font &font = Font(),
                                      Alignment alignment = Alignment::Left);

    // Read through a const reference, the elements are read-only.
    auto elements() const { return readOnly(m_elements); }
    const std::vector<std::unique_ptr<Element>> &elements() { return m_elements; }
    const Element *findElement(const QString &elementName) const;
    Element *findElement(const QString &elementName);

private:
    friend class ReportLayout;
    friend class Group;
    void adopt(std::unique_ptr<Element> e);
    BandKind m_kind;
    ReportLayout *m_report;
    Group *m_group = nullptr;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A grouping of consecutive records by the value of a break field, with an
// optional header and footer band.
class Group {
public:
    explicit Group(ReportLayout *report) : m_report(report) {}
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    QString name;
    QString breakField;
    // Moves a group that does not fit on the rest of the page, but would fit on
    // a page of its own, whole to the next page.
    bool keepTogether = false;
    // A group that continues on a new page has its header printed again at
    // the top of that page, below the page header, with the header's
    // continuation-only elements.
    bool reprintHeaderOnNewPage = false;
    // Each time the group starts, an entry of the document's outline (a PDF
    // reader's bookmarks) titled with this field's value, put into
    // outlineTitle's %1, and pointing at the group's heading (at its first
    // line when it has none). Nested under the entries of the outlined groups
    // outside it. Empty: no entries.
    QString outlineField;
    QString outlineTitle = QStringLiteral("%1");

    Band &header(); // created on first use
    Band &footer();
    const Band *headerBand() const { return m_header.get(); }
    Band *headerBand() { return m_header.get(); }
    const Band *footerBand() const { return m_footer.get(); }
    Band *footerBand() { return m_footer.get(); }
    int index() const; // 0 for the outermost group
    const ReportLayout *report() const { return m_report; }
    ReportLayout *report() { return m_report; }

private:
    ReportLayout *m_report;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    double paperWidth = 210.079; // mm, as in portrait
    double paperHeight = 296.863;
    Orientation orientation = Orientation::Portrait;
    double marginTop = 6.35;
    double marginBottom = 6.35;
    double marginLeft = 6.35;
    double marginRight = 6.35;
    QString documentName = QStringLiteral("Report");

    double pageWidth() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
    double pageHeight() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double printableHeight() const { return pageHeight() - marginTop - marginBottom; }
};

enum class DeviceType { Screen, Printer, PdfFile };

// What a generation without records prints: the page header and footer alone,
// or also the summary, its running sums at zero.
enum class NoDataBehavior { BlankPage, BlankReport };

// "Screen", "Printer", "PDFFile"; parsing ignores case.
QString deviceTypeName(DeviceType type);
DeviceType deviceTypeFromName(const QString &name); // raises korva::Exception for an unknown name

struct OutputSettings {
    DeviceType deviceType = DeviceType::Screen;
    QString outputFileName; // for DeviceType::PdfFile
    bool pdfOutline = true; // PDF files carry the groups' outline entries as bookmarks
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
};

// What a document says of itself, as a PDF's document information: an empty
// title stands for the page setup's document name.
struct DocumentInfo {
    QString title;
    QString author;
    QString subject;
};

// What a generation takes beside the layout, as it starts: the document's
// description and, for this run only, what the layout leaves to the run: the
// texts of labels and the pictures of images (a company's logo, a period),
// and which elements print and where (a column an option hides, and the
// column that moves into its room). The layout itself is never written for a
// run, so runs with different setups may share it.
class RunSetup {
public:
    DocumentInfo info; // starts as the layout's

    void setText(const Label &label, QString text) { m_texts[&label] = std::move(text); }
    void setPicture(const Image &image, QImage picture) { m_pictures[&image] = std::move(picture); }
    void setVisible(const Element &element, bool visible) { m_visible[&element] = visible; }
    void setLeft(const Element &element, double left) { m_left[&element] = left; }
    // The label's text, the image's picture, whether the element prints and
    // its left edge, for this run: the layout's unless the run set them.
    const QString &text(const Label &label) const;
    const QImage &picture(const Image &image) const;
    bool visible(const Element &element) const;
    double left(const Element &element) const;

private:
    std::unordered_map<const Label *, QString> m_texts;
    std::unordered_map<const Image *, QImage> m_pictures;
    std::unordered_map<const Element *, bool> m_visible;
    std::unordered_map<const Element *, double> m_left;
};

// A report: page setup, output settings, the bands and groups, the pipeline it
// reads, and a before-print handler that runs once as each generation starts,
// reading the layout and filling the run's setup.
class ReportLayout {
public:
    using BeforePrint = std::function<void(const ReportLayout &, RunSetup &)>;

    ReportLayout();
    ~ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    QString name;
    PageSetup pageSetup;
    OutputSettings output;
    NoDataBehavior noDataBehavior = NoDataBehavior::BlankPage;
    // A generation starts from it; its before-print handler may change it for the run.
    DocumentInfo info;
    BeforePrint beforePrint;

    void setDeviceType(const QString &typeName) { output.deviceType = deviceTypeFromName(typeName); }
    void setDeviceType(DeviceType type) { output.deviceType = type; }

    // The data, not the layout's own: a generation moves its cursor.
    DataPipeline *dataPipeline() const { return m_pipeline; }
    void setDataPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    Band &pageHeader(); // each band is created on first use
    Band &detail();
    Band &summary();
    Band &pageFooter();
    // Printed under the page header, before the summary, when the report has
    // no records (with NoDataBehavior::BlankReport): says that nothing was found.
    Band &noData();
    // Read through a const reference, the bands and what they hold are read-only.
    const Band *noDataBand() const { return m_noData.get(); }
    Band *noDataBand() { return m_noData.get(); }
    const Band *pageHeaderBand() const { return m_pageHeader.get(); }
    Band *pageHeaderBand() { return m_pageHeader.get(); }
    const Band *detailBand() const { return m_detail.get(); }
    Band *detailBand() { return m_detail.get(); }
    const Band *summaryBand() const { return m_summary.get(); }
    Band *summaryBand() { return m_summary.get(); }
    const Band *pageFooterBand() const { return m_pageFooter.get(); }
    Band *pageFooterBand() { return m_pageFooter.get(); }

    // Groups nest in the order they are added: the first is the outermost.
    Group &addGroup(const QString &groupName, const QString &breakField);
    auto groups() const { return readOnly(m_groups); }
    const std::vector<std::unique_ptr<Group>> &groups() { return m_groups; }

    // Every band in print order of its kind: page header, group headers,
    // detail, group footers (innermost first), summary, page footer.
    std::vector<Band *> bands() const;
    const Element *findElement(const QString &elementName) const;
    Element *findElement(const QString &elementName);
    template <class T>
    const T *element(const QString &elementName) const
    {
        return dynamic_cast<const T *>(findElement(elementName));
    }
    template <class T>
    T *element(const QString &elementName)
    {
        return dynamic_cast<T *>(findElement(elementName));
    }
    Band *findBand(const QString &bandName) const;

    // Sends the report to its output device: the printer (with the print
    // dialog when the settings ask for it), the PDF file, or a preview window
    // for the screen. False when the user cancelled the print dialog.
    // Defined in the view library (korva_reporting_view), which its callers
    // link; a run without widgets writes its PDF with PdfDevice::generate.
    bool print(QWidget *parent = nullptr) const;

private:
    DataPipeline *m_pipeline = nullptr;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_noData;
    std::unique_ptr<Band> m_summary;
    std::unique_ptr<Band> m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
};

} // namespace korva::reporting
