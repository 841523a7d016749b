#include "TableButton.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr int kAboveGap = 2;  // between a picture and the caption below it
constexpr int kBesideGap = 4; // between a picture and the first line beside it

// A line's width with a pixel either side, so that no glyph's ink reaches the edge.
int lineWidth(const QFontMetricsF &fm, const QString &text)
{
    return int(std::ceil(fm.horizontalAdvance(text))) + 2;
}

// Lines wider than width broken at their blanks; a line without one stays whole.
QStringList wrapped(const QStringList &lines, const QFontMetricsF &fm, int width)
{
    QStringList out;
    for (const QString &line : lines) {
        if (lineWidth(fm, line) <= width || !line.contains(u' ')) {
            out << line;
            continue;
        }
        QString current;
        for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = current.isEmpty() ? word : current + u' ' + word;
            if (!current.isEmpty() && lineWidth(fm, longer) > width) {
                out << current;
                current = word;
            } else {
                current = longer;
            }
        }
        out << current;
    }
    return out;
}

// One arrangement, centred in area; fits tells whether it stays inside.
TableCaption place(const QRect &area, const QFont &font, const QStringList &lines, const QSize &picture, bool above)
{
    TableCaption c;
    c.font = font;
    const QFontMetricsF fm(font);
    const int lineH = int(std::ceil(fm.height()));
    QList<int> widths;
    for (const QString &l : lines)
        widths << lineWidth(fm, l);
    const int widest = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const int n = int(lines.size());
    const bool hasPicture = !picture.isEmpty();
    const bool beside = hasPicture && !above && n > 0;

    int blockW = widest, blockH = n * lineH, firstRowH = lineH;
    if (hasPicture && !beside) {
        blockW = std::max(picture.width(), widest);
        blockH = picture.height() + (n > 0 ? kAboveGap : 0) + n * lineH;
    } else if (beside) {
        firstRowH = std::max(picture.height(), lineH);
        blockW = picture.width() + kBesideGap + widths[0];
        for (int i = 1; i < n; ++i)
            blockW = std::max(blockW, widths[i]);
        blockH = firstRowH + (n - 1) * lineH;
    }
    c.fits = blockW <= area.width() && blockH <= area.height();

    const auto left = [&](int w) { return area.left() + (area.width() - w) / 2; };
    int y = area.top() + (area.height() - blockH) / 2;
    if (hasPicture && !beside) {
        c.picture = QRect(QPoint(left(picture.width()), y), picture);
        y += picture.height() + kAboveGap;
    }
    for (int i = 0; i < n; ++i) {
        if (beside && i == 0) {
            const int x = left(picture.width() + kBesideGap + widths[0]);
            c.picture = QRect(QPoint(x, y + (firstRowH - picture.height()) / 2), picture);
            c.lines.append({QRect(x + picture.width() + kBesideGap, y + (firstRowH - lineH) / 2, widths[0], lineH),
                            lines[0]});
            y += firstRowH;
        } else {
            c.lines.append({QRect(left(widths[i]), y, widths[i], lineH), lines[i]});
            y += lineH;
        }
    }
    return c;
}

} // namespace

TableCaption layOutTableCaption(const QRect &area, const QFont &font, const QString &text, const QSize &picture)
{
    const QStringList given = text.split(u'\n');
    double points = font.pointSizeF();
    if (points <= 0)
        points = QFontInfo(font).pointSizeF();
    // The given size first: the picture above the lines as the caption has
    // them, the picture beside the first line, then the same with long lines
    // broken at their blanks; only then half a point smaller.
    TableCaption last;
    for (double size = points;; size = std::max(size - 0.5, TableButton::kSmallestPoints)) {
        QFont f(font);
        f.setPointSizeF(size);
        const QStringList broken = wrapped(given, QFontMetricsF(f), area.width());
        for (bool wrap : {false, true}) {
            if (wrap && broken == given)
                continue;
            for (bool above : {true, false}) {
                if (!above && picture.isEmpty())
                    continue;
                last = place(area, f, wrap ? broken : given, picture, above);
                if (last.fits)
                    return last;
            }
        }
        if (size <= TableButton::kSmallestPoints)
            return last;
    }
}

QSize TableButton::pictureSize() const
{
    return icon().isNull() ? QSize() : icon().actualSize(iconSize());
}

QRect TableButton::contentsArea() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

TableCaption TableButton::caption() const
{
    return layOutTableCaption(contentsArea(), font(), text(), pictureSize());
}

void TableButton::fitCaption()
{
    const QFont drawn = caption().font;
    if (drawn != font())
        setFont(drawn);
}

void TableButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the button without its label; the label is drawn here.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);
    const TableCaption c = caption();
    if (!c.picture.isEmpty())
        p.drawPixmap(c.picture, icon().pixmap(c.picture.size(), devicePixelRatioF(),
                                              isEnabled() ? QIcon::Normal : QIcon::Disabled));
    p.setFont(c.font);
    for (const TableCaption::Line &line : c.lines)
        p.drawItemText(line.rect, Qt::AlignCenter, opt.palette, isEnabled(), line.text, QPalette::ButtonText);
}

} // namespace qv
