#pragma once
// Whether a text is drawn whole, as a person sees it: the page rendered to
// pixels, the ink read back inside the box that the text layer gives the word.
// A text cut at its box keeps its whole word in the text layer, but part of
// that box then holds no ink.
#include "ImageChecks.h"
#include "ReadBack.h"
#include "reporting/PagePainter.h"
#include "reporting/TextMetrics.h"
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace korva::testing {

// A page as the screen and the printer draw it (the page painter), at 300 dpi.
inline QImage paintedPage(const reporting::Page &page, double dotsPerMm = 300 / 25.4)
{
    QImage image(QSize(int(page.width * dotsPerMm), int(page.height * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dotsPerMm * 1000));
    image.setDotsPerMeterY(int(dotsPerMm * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        reporting::paintPage(painter, page, dotsPerMm);
    }
    return image;
}

// A word of a PDF's text layer and its box, in points.
struct PdfWord {
    QString text;
    QRectF box;
};

// The words of a PDF's text layer as poppler reads them, with their boxes:
// those of one page (1-based), or of every page when page is 0.
inline QList<PdfWord> pdfWords(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-bbox")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    const QString boxes = runReader(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto m = wordPattern.globalMatch(boxes); m.hasNext();) {
        const auto w = m.next();
        words.append({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return words;
}

// The ink of a word's box: how far it falls short of the box's left and right
// edges, in parts of one character's width.
inline QString inkShortfall(const QImage &page, const QRectF &word, int characters, const QString &what)
{
    // The middle of the line only: rules above and below a total are not its ink.
    const QRect area = word.adjusted(-2, word.height() * 0.2, 2, -word.height() * 0.2).toAlignedRect();
    const QRect ink = inkBox(page, area, isDark);
    const double character = word.width() / std::max(1, characters);
    if (ink.isEmpty()) return QStringLiteral("%1: no ink at all").arg(what);
    const double missingLeft = (ink.left() - word.left()) / character;
    const double missingRight = (word.right() - ink.right()) / character;
    if (missingLeft > 0.5 || missingRight > 0.5)
        return QStringLiteral("%1: ink %2..%3 in a box %4..%5 (px)")
            .arg(what)
            .arg(ink.left())
            .arg(ink.right())
            .arg(word.left())
            .arg(word.right());
    return QString();
}

// Empty when `word` is drawn whole on the PDF's page (1-based); else what is wrong.
inline QString pdfWordDrawnWhole(const QString &pdf, int page, const QString &word)
{
    const QString p = QString::number(page);
    QRectF box;
    for (const PdfWord &w : pdfWords(pdf, page))
        if (w.text == word) {
            box = w.box;
            break;
        }
    if (box.isNull()) return QStringLiteral("\"%1\" is not in the text of page %2").arg(word, p);
    QTemporaryDir dir;
    const int dpi = 300;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    runReader(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), p, QStringLiteral("-l"), p,
               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull()) return QStringLiteral("page %1 could not be rendered").arg(p);
    const double scale = dpi / 72.0;
    return inkShortfall(image, QRectF(box.topLeft() * scale, box.size() * scale), int(word.size()),
                        QStringLiteral("\"%1\" in the PDF").arg(word));
}

// Empty when the item's text is drawn whole where the screen and the printer
// draw the page (the page painter); else what is wrong.
inline QString paintedWhole(const reporting::Page &page, const reporting::TextItem &item)
{
    const double dotsPerMm = 300 / 25.4;
    const QImage image = paintedPage(page, dotsPerMm);
    // Where the whole text falls, by the layout's measure of it at its size.
    const double width = reporting::TextMetrics().width(item.font, item.text);
    double left = item.box.left();
    if (item.alignment == reporting::Alignment::Right) left = item.box.right() - width;
    else if (item.alignment == reporting::Alignment::Center) left = item.box.center().x() - width / 2;
    const QRectF word(left * dotsPerMm, item.box.top() * dotsPerMm, width * dotsPerMm,
                      reporting::TextMetrics().lineHeight(item.font) * dotsPerMm);
    return inkShortfall(image, word, int(item.text.size()), QStringLiteral("\"%1\" painted").arg(item.text));
}

} // namespace korva::testing
