#include "DialogKit.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace qv::dlg {
namespace {

constexpr int kTaskBarTwips = 375;

// The outer size of a window, frame included; the frame is known once the window exists.
QSize outerSize(QWidget *w)
{
    if (w->isWindow() && !w->testAttribute(Qt::WA_WState_Created))
        w->winId();
    return w->frameGeometry().size();
}

QRect screenRect(QWidget *w)
{
    QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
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
    const QRect s = screenRect(w);
    if (s.isEmpty() || w->isMinimized() || w->isMaximized())
        return;
    const QSize size = outerSize(w);
    w->move(s.x() + (s.width() - size.width()) / 2,
            s.y() + (s.height() - size.height() - px(kTaskBarTwips)) / 2);
}

void placeBottomRight(QWidget *w)
{
    const QRect s = screenRect(w);
    if (s.isEmpty() || w->isMinimized() || w->isMaximized())
        return;
    const QSize size = outerSize(w);
    w->move(s.x() + s.width() - size.width(), s.y() + s.height() - size.height() - px(kTaskBarTwips));
}

} // namespace qv::dlg
