#pragma once
// Small helpers the shared dialogs have in common: sizes given in twips,
// fonts and colours, and where a dialog stands on the screen.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

class QWidget;

namespace qv::dlg {

// Sizes of the dialogs are kept in twips (1/1440 inch); the screen has 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

QFont font(const QString &family, double pointSize, bool bold = false);

// Background and text colour of a widget (through its palette, so it survives style changes).
void setColors(QWidget *w, const QColor &background, const QColor &text = QColor());

// CenterForm / PlaceFormBottomRight once the window exists, so its frame counts in its size.
void centerOnScreen(QWidget *w);
void placeBottomRight(QWidget *w);

// The shared window of a kind: made on first use, and made again once it was deleted.
template <class T> T &sharedInstance()
{
    static QPointer<T> s;
    if (!s)
        s = new T;
    return *s;
}

} // namespace qv::dlg
