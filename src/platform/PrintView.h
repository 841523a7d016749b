#pragma once
// The on-screen preview of a PrintDoc: one page at a time, at a zoom percentage
// (zoom mode 0) or fitted to the window (mode 1 page width, mode 3 whole page).

#include <QAbstractScrollArea>
#include <QPointer>

namespace qv {

class PrintDoc;

class PrintView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PrintView(QWidget *parent = nullptr);

    void setDocument(PrintDoc *doc); // not owned
    PrintDoc *document() const { return m_doc; }

    // Shown page, 1-based; kept within 1..page count (0 for an empty document).
    int page() const { return m_page; }
    void setPage(int page);
    int zoom() const { return m_zoom; }       // percent, used in zoom mode 0
    void setZoom(int percent);
    int zoomMode() const { return m_zoomMode; }
    void setZoomMode(int mode);
    // Screen pixels per twip at the current zoom.
    double scale() const;

signals:
    void clicked();
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    QPointer<PrintDoc> m_doc;
    int m_page = 0;
    int m_zoom = 100;
    int m_zoomMode = 3;
};

} // namespace qv
