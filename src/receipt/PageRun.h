#pragma once
// The frame of one page-printer call of the receipt window: the printer and
// preview mode it found, the chosen printer, the document sent or previewed,
// and every way out.

#include "frmTM88II.h"

#include "core/basADOFG.h"
#include "core/basBase.h"

#include <QCoreApplication>
#include <QPointer>

namespace qv {

class PageRun {
public:
    // A bill leaves the device and preview mode as it set them, and a failure
    // discards its document whole.
    enum Kind { Ticket, Bill };
    PageRun(frmTM88II &w, QString procName, Kind kind = Ticket)
        : m_w(&w), m_proc(std::move(procName)), m_device(w.vsp.device()), m_preview(w.vsp.preview()), m_kind(kind)
    {
    }
    // A ticket that shows no preview leaves the preview mode as it found it.
    ~PageRun()
    {
        if (m_w && !m_shown && m_kind == Ticket)
            m_w->vsp.setPreview(m_preview);
    }
    // The printer by its exact name; one that is not installed is refused with
    // the print control's message before anything is drawn or numbered.
    bool usePrinter(const QString &name)
    {
        if (m_w->vsp.setDevice(name))
            return true;
        m_w->vsp_Error(QStringLiteral("沒有安裝印表機:") + name);
        return false;
    }
    QString foundDevice() const { return m_device; }
    void restorePrinter()
    {
        if (m_w && !m_device.isEmpty())
            m_w->vsp.setDevice(m_device);
    }
    // The print control sends a document when it ends outside preview mode;
    // the ticket is held until it is complete so that a refused job is seen
    // and a half-drawn one never goes out.
    void hold()
    {
        m_wantPreview = m_w->vsp.preview();
        m_held = true;
        m_w->vsp.setPreview(true);
    }
    bool wantPreview() const { return m_wantPreview; }
    // Sends the ended document to the printer; a refused job is a run-time error.
    void print()
    {
        m_w->vsp.setPreview(m_wantPreview);
        if (!m_w->vsp.print()) {
            const QString why = m_w->vsp.lastError();
            throw AppError(errFileIO, why.isEmpty() ? QStringLiteral("印表機 %1 拒絕列印").arg(m_w->vsp.device()) : why);
        }
    }
    // In preview mode: the status message, then the window shown modally.
    // Otherwise the document goes to the printer.
    void output(const QString &doneMsg)
    {
        if (!m_wantPreview) {
            print();
            return;
        }
        m_w->vsp.setPreview(true);
        DispElaMsg(m_w->elaMsg, doneMsg, 2);
        QCoreApplication::processEvents();
        if (!m_w)
            return; // unloaded while the status message showed
        m_shown = true;
        m_w->ShowPreview(); // closing it unloads the window
    }
    // A run-time error: reported; a ticket's half-drawn document is ended
    // unsent and the printer put back, a bill's is dropped.
    void fail(const std::exception &e)
    {
        ShowError(m_proc, e);
        if (m_w && m_kind == Bill) {
            if (m_held)
                m_w->vsp.setPreview(m_wantPreview);
            m_w->vsp.killDoc();
            return;
        }
        if (m_w && m_w->vsp.isDrawing()) {
            m_w->vsp.setPreview(true); // ended, never sent
            m_w->vsp.endDoc();
        }
        restorePrinter();
    }

private:
    QPointer<frmTM88II> m_w;
    QString m_proc;
    QString m_device;
    bool m_preview;
    Kind m_kind;
    bool m_wantPreview = false;
    bool m_held = false;
    bool m_shown = false;
};

} // namespace qv
