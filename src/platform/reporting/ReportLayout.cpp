/*
 * Builds a report layout piece by piece and finds its pieces again by name. Bands and groups come
 * into being on demand and are owned through unique pointers, so the references handed out stay
 * valid while more are added. Each element gets a pointer back to its band, and each group band
 * one to its group. Lookups by name ignore case and walk the bands in the order that bands()
 * gives, so that order also decides which of two equal names is found.
 */
#include "reporting/ReportLayout.h"
#include "core/Exceptions.h"
#include <utility>

namespace korva::reporting {

QString deviceTypeName(DeviceType type)
{
    switch (type) {
    case DeviceType::Screen: return QStringLiteral("Screen");
    case DeviceType::Printer: return QStringLiteral("Printer");
    case DeviceType::PdfFile: return QStringLiteral("PDFFile");
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return QString();
}

DeviceType deviceTypeFromName(const QString &name)
{
    // Compares against deviceTypeName's own spellings, so both directions agree: "pdffile" gives
    // PdfFile. A new type has to join this list as well as the switch, or its name raises the
    // exception below.
    for (DeviceType t : {DeviceType::Screen, DeviceType::Printer, DeviceType::PdfFile}) {
        if (deviceTypeName(t).compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    throw Exception(QStringLiteral("Unknown device type '%1'").arg(name));
}

// ---------------------------------------------------------------- Band

void Band::adopt(std::unique_ptr<Element> e)
{
    // The pointer stays good for the element's life: a band can be neither copied nor moved, and
    // it owns the element.
    e->m_band = this;
    m_elements.push_back(std::move(e));
}

const Element *Band::findElement(const QString &elementName) const
{
    // With duplicate names the element added first wins.
    for (const auto &e : m_elements)
        if (e->name.compare(elementName, Qt::CaseInsensitive) == 0) return e.get();
    return nullptr;
}

Element *Band::findElement(const QString &elementName)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting the const away is valid because this band is not const here.
    return const_cast<Element *>(std::as_const(*this).findElement(elementName));
}

Label &Band::addLabel(const QString &elementName, const QString &text, double left, double top, const Font &font,
                      Alignment alignment, double width)
{
    Label &l = add<Label>(elementName);
    l.text = text;
    l.font = font;
    l.alignment = alignment;
    // A width of zero, the default, or less makes the box follow its text.
    l.autoSize = width <= 0.0;
    // The box is 1.2 times the font size high, converted to millimetres: 8 points give 8 * 25.4 /
    // 72 * 1.2, about 3.39 mm.
    l.setBounds(left, top, width, font.size * kMmPerPoint * 1.2);
    return l;
}

DataText &Band::addDataText(const QString &elementName, const QString &fieldName, double left, double top, double width,
                            const Font &font, Alignment alignment, const QString &displayFormat)
{
    DataText &d = add<DataText>(elementName);
    d.fieldName = fieldName;
    d.font = font;
    d.alignment = alignment;
    d.displayFormat = displayFormat;
    d.setBounds(left, top, width, font.size * kMmPerPoint * 1.2);
    return d;
}

RunningSum &Band::addRunningSum(const QString &elementName, const QString &fieldName, Group *resetGroup, double left,
                                double top, double width, const Font &font, Alignment alignment,
                                const QString &displayFormat)
{
    RunningSum &s = add<RunningSum>(elementName);
    s.fieldName = fieldName;
    s.resetGroup = resetGroup;
    s.font = font;
    s.alignment = alignment;
    s.displayFormat = displayFormat;
    s.setBounds(left, top, width, font.size * kMmPerPoint * 1.2);
    return s;
}

Line &Band::addLine(const QString &elementName, double left, double top, double width, double weight)
{
    Line &l = add<Line>(elementName);
    l.weight = weight;
    // The box is as high as the line is thick: 0.75 points give about 0.26 mm.
    l.setBounds(left, top, width, weight * kMmPerPoint);
    return l;
}

Shape &Band::addShape(const QString &elementName, double left, double top, double width, double shapeHeight,
                      const QColor &fill, bool border)
{
    Shape &s = add<Shape>(elementName);
    s.fillColor = fill;
    s.border = border;
    s.setBounds(left, top, width, shapeHeight);
    return s;
}

SystemVariable &Band::addSystemVariable(const QString &elementName, SystemVariable::Variable variable, double left,
                                        double top, double width, const Font &font, Alignment alignment)
{
    SystemVariable &v = add<SystemVariable>(elementName);
    v.variable = variable;
    v.font = font;
    v.alignment = alignment;
    v.setBounds(left, top, width, font.size * kMmPerPoint * 1.2);
    return v;
}

// ---------------------------------------------------------------- Group

Band &Group::header()
{
    // Asking creates the band, which bands() then lists; headerBand() looks without creating.
    if (!m_header) {
        m_header = std::make_unique<Band>(BandKind::GroupHeader, m_report);
        m_header->m_group = this;
    }
    return *m_header;
}

Band &Group::footer()
{
    if (!m_footer) {
        m_footer = std::make_unique<Band>(BandKind::GroupFooter, m_report);
        m_footer->m_group = this;
    }
    return *m_footer;
}

int Group::index() const
{
    const auto &groups = m_report->groups();
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].get() == this) return static_cast<int>(i);
    // A group constructed outside addGroup is not in the layout's list.
    return -1;
}

// ---------------------------------------------------------------- ReportLayout

ReportLayout::ReportLayout() = default;
ReportLayout::~ReportLayout() = default;

namespace {
Band &ensure(std::unique_ptr<Band> &band, BandKind kind, ReportLayout *report)
{
    // The kind counts only on the first call; later calls return the existing band.
    if (!band) band = std::make_unique<Band>(kind, report);
    return *band;
}
} // namespace

Band &ReportLayout::pageHeader()
{
    return ensure(m_pageHeader, BandKind::PageHeader, this);
}
Band &ReportLayout::detail()
{
    return ensure(m_detail, BandKind::Detail, this);
}
Band &ReportLayout::summary()
{
    return ensure(m_summary, BandKind::Summary, this);
}
Band &ReportLayout::noData()
{
    return ensure(m_noData, BandKind::NoData, this);
}
Band &ReportLayout::pageFooter()
{
    return ensure(m_pageFooter, BandKind::PageFooter, this);
}

Group &ReportLayout::addGroup(const QString &groupName, const QString &breakField)
{
    auto g = std::make_unique<Group>(this);
    g->name = groupName;
    g->breakField = breakField;
    m_groups.push_back(std::move(g));
    return *m_groups.back();
}

std::vector<Band *> ReportLayout::bands() const
{
    // Bands never created are left out. With groups A and B, both having headers and footers, the
    // order is header A, header B, detail, footer B, footer A.
    std::vector<Band *> out;
    if (m_pageHeader) out.push_back(m_pageHeader.get());
    for (const auto &g : m_groups)
        if (g->headerBand()) out.push_back(g->headerBand());
    if (m_detail) out.push_back(m_detail.get());
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        if ((*it)->footerBand()) out.push_back((*it)->footerBand());
    if (m_noData) out.push_back(m_noData.get());
    if (m_summary) out.push_back(m_summary.get());
    if (m_pageFooter) out.push_back(m_pageFooter.get());
    return out;
}

const Element *ReportLayout::findElement(const QString &elementName) const
{
    // A name used in two bands yields the one in the earlier band, so a page header element hides
    // a detail element of the same name.
    for (const Band *b : bands())
        if (const Element *e = b->findElement(elementName)) return e;
    return nullptr;
}

Element *ReportLayout::findElement(const QString &elementName)
{
    return const_cast<Element *>(std::as_const(*this).findElement(elementName));
}

Band *ReportLayout::findBand(const QString &bandName) const
{
    // Creating a band sets no name, so a band can be found by name only after a caller has named
    // it.
    for (Band *b : bands())
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

} // namespace korva::reporting
