/*
 * Shows one page of a PrintDoc in a scroll area, scaled either by a zoom percentage or to fit the
 * window. setDocument connects the document's signals so that finished pages repaint and an ended
 * document re-checks the shown page. setPage, setZoom, setZoomMode and resizing all recompute the
 * scroll ranges from scale(). paintEvent uses the same scale and the scroll bar values to place
 * the page, its shadow and the page drawing, which renderPage does in page units.
 */
#include "platform/PrintView.h"

#include "platform/PrintDoc.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace qv {

namespace {
// Also added on both sides in the scroll ranges and the fit calculations.
constexpr int kGap = 12; // pixels of grey around the page
}

PrintView::PrintView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("vsp"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PrintView::setDocument(PrintDoc *doc)
{
    // Drops every connection from the old document to this view so it can no longer repaint or
    // re-page it; m_doc is a QPointer, so a deleted document reads as null.
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    if (doc) {
        // The page count may have grown: a page 0 shown while the document was empty becomes 1
        // once it has 3 pages (qBound(1, 0, 3)).
        connect(doc, &PrintDoc::docEnded, this, [this] {
            setPage(m_page);
            viewport()->update();
        });
        connect(doc, &PrintDoc::pageFinished, this, [this] { viewport()->update(); });
    }
    // Re-checks the page against the new document; a null document gives page 0.
    setPage(m_page);
}

void PrintView::setPage(int page)
{
    const int count = m_doc ? m_doc->pageCount() : 0;
    // With 5 pages, 7 becomes 5 and 0 becomes 1; with no pages the page is always 0.
    const int p = count == 0 ? 0 : qBound(1, page, count);
    // Scroll bars and repaint are always updated, but pageChanged fires only on a real change.
    const bool changed = p != m_page;
    m_page = p;
    updateScrollBars();
    viewport()->update();
    if (changed)
        emit pageChanged(m_page);
}

void PrintView::setZoom(int percent)
{
    // 1000 is stored as 800; the value is kept in fit modes too but only used in mode 0.
    m_zoom = qBound(10, percent, 800);
    updateScrollBars();
    viewport()->update();
}

void PrintView::setZoomMode(int mode)
{
    // Not checked: any mode other than 0 and 1 fits the whole page.
    m_zoomMode = mode;
    updateScrollBars();
    viewport()->update();
}

double PrintView::scale() const
{
    // 1440 page units per logical inch: at 96 dpi and 100 %, scale is 96 / 1440 ≈ 0.067.
    const double screen = logicalDpiX() / 1440.0;
    if (!m_doc || m_zoomMode == 0)
        return screen * m_zoom / 100.0;
    // The gap is taken off both sides and every divisor is held at 1 or more, so a tiny viewport
    // or a zero-sized page gives no division by zero.
    const double w = qMax(1, viewport()->width() - 2 * kGap), h = qMax(1, viewport()->height() - 2 * kGap);
    const double sw = w / qMax(1, m_doc->pageWidth()), sh = h / qMax(1, m_doc->pageHeight());
    if (m_zoomMode == 1)
        return sw;
    // Whole page: the smaller factor wins, e.g. 800 x 600 free for 12240 x 15840 gives sw ≈ 0.065,
    // sh ≈ 0.038, so 0.038.
    return qMin(sw, sh);
}

void PrintView::updateScrollBars()
{
    if (!m_doc) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const double s = scale();
    // Page size in pixels rounded up plus both gaps; the range is only the excess, e.g. ph 1024 in
    // a 600 high viewport scrolls 0..424.
    const int pw = qCeil(m_doc->pageWidth() * s) + 2 * kGap, ph = qCeil(m_doc->pageHeight() * s) + 2 * kGap;
    horizontalScrollBar()->setRange(0, qMax(0, pw - viewport()->width()));
    verticalScrollBar()->setRange(0, qMax(0, ph - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PrintView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // Without a document or with page 0, only the dark filled background shows.
    if (!m_doc || m_page < 1 || m_page > m_doc->pageCount())
        return;
    const double s = scale();
    const int pw = qCeil(m_doc->pageWidth() * s), ph = qCeil(m_doc->pageHeight() * s);
    int x = kGap - horizontalScrollBar()->value(), y = kGap - verticalScrollBar()->value();
    // A page narrower than the viewport is centred; vertical centring happens only in the fit
    // modes, so at a zoom percentage a short page stays at the top.
    if (pw + 2 * kGap < viewport()->width())
        x = (viewport()->width() - pw) / 2;
    if (ph + 2 * kGap < viewport()->height() && m_zoomMode != 0)
        y = (viewport()->height() - ph) / 2;
    // Shadow drawn first and shifted 4 px, so the white page covers all but a band at its right
    // and bottom.
    p.fillRect(QRect(x + 4, y + 4, pw, ph), QColor(0, 0, 0, 90));
    p.fillRect(QRect(x, y, pw, ph), Qt::white);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Translate before scale so the offset stays in pixels while renderPage and the clip work in
    // page units.
    p.translate(x, y);
    p.scale(s, s);
    p.setClipRect(QRect(0, 0, m_doc->pageWidth(), m_doc->pageHeight()));
    m_doc->renderPage(m_page, p);
}

void PrintView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The fit modes' scale depends on the viewport size, so the ranges are recomputed after the
    // base class has resized it.
    updateScrollBars();
}

void PrintView::mouseReleaseEvent(QMouseEvent *e)
{
    // The event still goes to the base class after the signal.
    if (e->button() == Qt::LeftButton)
        emit clicked();
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void PrintView::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    // setPage clamps, so PageDown on the last page stays there and emits nothing.
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    // Without Ctrl, Home and End fall through to the base class.
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { setPage(1); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { setPage(m_doc ? m_doc->pageCount() : 0); return; } break;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// Repaints everything because paintEvent itself reads the scroll bar values to place the page.
void PrintView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace qv
