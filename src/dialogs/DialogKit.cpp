/*
 * Builds fonts, sets widget colours through the palette, and places top-level windows with
 * CenterForm or PlaceFormBottomRight once their native window exists.
 */
#include "DialogKit.h"

#include "core/basBaseForms.h"

#include <QPalette>
#include <QWidget>

namespace qv::dlg {
namespace {

void ensureCreated(QWidget *w)
{
    // winId() makes Qt create the native window of a top-level widget not yet created; child
    // widgets are left alone.
    if (w->isWindow() && !w->testAttribute(Qt::WA_WState_Created))
        w->winId();
}

} // namespace

QFont font(const QString &family, double pointSize, bool bold)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

void setColors(QWidget *w, const QColor &background, const QColor &text)
{
    QPalette p = w->palette();
    // An invalid colour, the default, leaves those palette roles unchanged; auto-fill is turned on
    // only when a background is given.
    if (background.isValid()) {
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Button, background);
        w->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::ButtonText, text);
    }
    w->setPalette(p);
}

void centerOnScreen(QWidget *w)
{
    ensureCreated(w);
    CenterForm(w);
}

void placeBottomRight(QWidget *w)
{
    ensureCreated(w);
    PlaceFormBottomRight(w);
}

} // namespace qv::dlg
