#pragma once
// The frame of one page-printer call of a print window: the printer and
// preview mode it found, the chosen printer, the document sent or previewed,
// and every way out. A run-time error drops the half-drawn document, so it is
// never printed nor shown.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QEventLoop;

namespace qv {

class PrintDoc;
class StatusPanel;

class PageRun {
public:
    // window: owns vsp and may be deleted while its preview shows;
    // showPreview shows it modally and returns when the operator closes it.
    PageRun(QWidget &window, PrintDoc &vsp, QString procName, std::function<void()> showPreview);
    // A call that shows no preview leaves the preview mode as it found it.
    ~PageRun();
    // The bills of the receipt window leave the printer and preview mode as
    // they set them, on every way out.
    void keepSettings() { m_keep = true; }
    PageRun(const PageRun &) = delete;
    PageRun &operator=(const PageRun &) = delete;

    // The printer by its exact name; false, nothing changed, when none has it.
    bool usePrinter(const QString &name);
    void restorePrinter();
    // The print control sends a document when it ends outside preview mode;
    // the document is held until it is complete so that a refused job is seen
    // and a half-drawn one never goes out.
    void hold();
    bool wantsPreview() const { return m_wantPreview; }
    // Sends the ended document to the printer; a refused job is a run-time error.
    void print();
    // Prints the ended document, or, when a preview was asked for, shows the
    // status message (when given) and then the window modally.
    void output(StatusPanel *panel, const QString &doneMsg);
    // The end of a call that puts the printer back: output, the events of the
    // status message let through, the printer restored; true.
    bool finish(StatusPanel *panel, const QString &doneMsg);
    // A run-time error: reported, the half-drawn document dropped, the printer put back.
    void fail(const std::exception &e);
    // A failure a called procedure has already said: dropped and put back as fail does, said no more.
    void drop();

private:
    PrintDoc *doc() const { return m_window ? m_vsp : nullptr; }

    QPointer<QWidget> m_window;
    PrintDoc *m_vsp;
    QString m_proc;
    std::function<void()> m_showPreview;
    QString m_device;
    bool m_preview;
    bool m_wantPreview = false;
    bool m_held = false;
    bool m_keep = false;
    bool m_shown = false;
};

// A failure inside a page head or tail is reported under the piece's own name;
// the document goes on with its next step.
void drawPiece(const QString &name, const std::function<void()> &draw);

// Shows a print window application-modal and returns when it closes (its
// closeEvent quits *loopSlot) or is destroyed.
void showModalPreview(QWidget &window, QEventLoop *&loopSlot);

} // namespace qv
