#pragma once
// The remote-control viewer and ping buttons of page 0 (遠端監控, Ping測試)
// and the box 遠端監控時詢問密碼, acting on the store chosen in fgIP.

#include <QObject>
#include <QString>

namespace qv {

class fmQV71SQ;

class RemoteControl : public QObject {
    Q_OBJECT
public:
    explicit RemoteControl(fmQV71SQ &form);
    // Connects the buttons of page 0 (once the pages exist).
    void wire();

    void cmdVNC_Click();
    void cmdECHO_Click();
    void chkInputVNCPwd_Click();

    // What the last ping printed (also shown in a message box).
    QString lastPingOutput() const { return m_pingOutput; }
    int lastPingExit() const { return m_pingExit; }

private:
    // The chosen store's address, or a message on the status panel and false.
    bool chosenStore(QString &address);
    fmQV71SQ &m_form;
    QString m_pingOutput;
    int m_pingExit = 0;
};

} // namespace qv
