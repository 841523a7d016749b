#pragma once
// A table button of the seat map: its state's picture above (or beside) the
// lines of its caption, laid out so that both show whole inside the button.
// The button keeps its fixed size; when the caption does not fit at the font
// it was given, a remark line breaks at its blanks, and only then the font
// gets smaller.

#include <QFont>
#include <QList>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace qv {

struct TableCaption {
    struct Line {
        QRect rect;   // where the line is drawn, in the button's coordinates
        QString text;
    };
    QFont font;       // the font the lines are drawn with
    QRect picture;    // empty without a picture
    QList<Line> lines;
    bool fits = false; // false only when even the smallest font cuts something
};

// Lays out text (lines split at "\n") and a picture of the given size inside
// area, from font's size down to kSmallestPoints in half points.
TableCaption layOutTableCaption(const QRect &area, const QFont &font, const QString &text, const QSize &picture);

class TableButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr double kSmallestPoints = 6.0;

    using QPushButton::QPushButton;

    // Where the picture and the caption lines are drawn now.
    TableCaption caption() const;
    // Sets the button's font to the one its caption is drawn with.
    void fitCaption();
    // The picture as drawn; empty without an icon.
    QSize pictureSize() const;
    // The style's contents rectangle of the button.
    QRect contentsArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv
