/*
 * A PageRun records the print control's device and preview mode when built, switches printer on
 * request and, through hold, keeps the document in preview mode while it is drawn so ending it
 * sends nothing. print then restores the wanted mode and sends, or output shows the preview; fail
 * and drop kill an unfinished or refused document. The destructor, restorePrinter and drop reach
 * the control through doc(), which yields null once the window is gone.
 */
#include "PageRun.h"

#include "core/basADOFG.h"
#include "core/basBase.h"
#include "platform/PrintDoc.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qv {

PageRun::PageRun(QWidget &window, PrintDoc &vsp, QString procName, std::function<void()> showPreview)
    : m_window(&window), m_vsp(&vsp), m_proc(std::move(procName)), m_showPreview(std::move(showPreview)),
      m_device(vsp.device()), m_preview(vsp.preview())
{
}

PageRun::~PageRun()
{
    // Once the preview was shown, or settings are kept, the preview mode is left as it is.
    if (PrintDoc *d = doc(); d && !m_shown && !m_keep)
        d->setPreview(m_preview);
}

bool PageRun::usePrinter(const QString &name) { return m_vsp->setDevice(name); }

void PageRun::restorePrinter()
{
    // An empty recorded device means none was found, so nothing is put back.
    if (PrintDoc *d = doc(); d && !m_device.isEmpty())
        d->setDevice(m_device);
}

void PageRun::hold()
{
    m_wantPreview = m_vsp->preview();
    m_held = true;
    // With preview mode on, ending the document does not send it to the printer.
    m_vsp->setPreview(true);
}

void PageRun::print()
{
    // The caller's mode is put back first, so print() sends when that mode was off.
    m_vsp->setPreview(m_wantPreview);
    if (!m_vsp->print()) {
        const QString why = m_vsp->lastError();
        throw AppError(errFileIO, why.isEmpty() ? QStringLiteral("印表機 %1 拒絕列印").arg(m_vsp->device()) : why);
    }
}

void PageRun::output(StatusPanel *panel, const QString &doneMsg)
{
    if (!m_wantPreview) {
        print();
        return;
    }
    m_vsp->setPreview(true);
    if (!doneMsg.isNull())
        DispElaMsg(panel, doneMsg, 2);
    // The status message lets events run in which the window may be deleted; m_window then reads
    // null.
    QCoreApplication::processEvents();
    if (!m_window)
        return; // closed while the status message showed
    m_shown = true;
    m_showPreview();
}

bool PageRun::finish(StatusPanel *panel, const QString &doneMsg)
{
    output(panel, doneMsg);
    QCoreApplication::processEvents();
    restorePrinter();
    return true;
}

void PageRun::fail(const std::exception &e)
{
    ShowError(m_proc, e);
    drop();
}

void PageRun::drop()
{
    // Whether it was being drawn or already ended and refused, it is dropped.
    if (PrintDoc *d = doc(); d && (d->isDrawing() || d->isEnded()))
        d->killDoc();
    // With keepSettings the chosen printer stays, and only the preview mode replaced by hold is
    // put back.
    if (!m_keep) {
        restorePrinter();
        return;
    }
    if (PrintDoc *d = doc(); d && m_held)
        d->setPreview(m_wantPreview);
}

void drawPiece(const QString &name, const std::function<void()> &draw)
{
    try {
        draw();
    } catch (const std::exception &e) {
        ShowError(name, e);
    }
}

void showModalPreview(QWidget &window, QEventLoop *&loopSlot)
{
    // Once the program ends a modal window would only flash up: not shown.
    if (ProgramEnd::ending())
        return;
    window.setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> alive(&window);
    QEventLoop loop;
    ProgramEnd::wakeOnEnd(loop);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loopSlot = &loop;
    window.show();
    loop.exec();
    // loopSlot is cleared only when the window still exists after the loop.
    if (alive)
        loopSlot = nullptr;
}

} // namespace qv
