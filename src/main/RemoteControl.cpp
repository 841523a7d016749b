/*
 * Handles the viewer and ping buttons of the store list page for the row chosen in fgIP. Each
 * handler takes the address from column 1 of that row, checks it with RemoteTools before any
 * program starts, and reports problems on the status panel; exceptions end in ShowError. wire()
 * reaches into storeList(), so it can only run once the pages exist.
 */
#include "RemoteControl.h"

#include "RemoteTools.h"
#include "StoreListPage.h"
#include "fmQV71SQ.h"

#include "core/AppError.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseCipher.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

RemoteControl::RemoteControl(fmQV71SQ &form) : m_form(form) {}

void RemoteControl::wire()
{
    StoreListPage &p = m_form.storeList();
    p.cmdECHO->setText(QStringLiteral("Ping測試"));
    connect(p.cmdVNC, &QPushButton::clicked, this, &RemoteControl::cmdVNC_Click);
    connect(p.cmdECHO, &QPushButton::clicked, this, &RemoteControl::cmdECHO_Click);
    connect(p.chkInputVNCPwd, &QCheckBox::toggled, this, &RemoteControl::chkInputVNCPwd_Click);
}

bool RemoteControl::chosenStore(QString &address)
{
    const FlexGrid &ip = m_form.storeList().fgIP->grid();
    // Fewer than two rows means only the header row is there.
    if (ip.rows() < 2) {
        DispElaMsg(m_form.elaMsg(), QStringLiteral("客戶列表內無客戶"));
        return false;
    }
    if (ip.row() < 1) {
        DispElaMsg(m_form.elaMsg(), QStringLiteral("請選擇一個客戶"));
        return false;
    }
    address = ip.textMatrix(ip.row(), 1);
    return true;
}

void RemoteControl::cmdVNC_Click()
{
    try {
        // Runs before any check, so even when no store is chosen.
        m_form.readCommonPassword();
        QString address;
        if (!chosenStore(address))
            return;
        const QString port = m_form.storeList().txtVNC_Port->text().trimmed();
        // An empty port is reported before any problem with the address.
        if (port.isEmpty()) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("請輸入連接埠號碼"));
            return;
        }
        address = address.trimmed();
        if (address.isEmpty()) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("沒有設定客戶的IP"));
            return;
        }
        if (!RemoteTools::isHostOrAddress(address)) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("客戶的IP不正確: ") + address);
            return;
        }
        if (!RemoteTools::isPortNumber(port)) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("連接埠號碼不正確"));
            return;
        }
        // Ticked: the operator types the password at the viewer's own prompt.
        const bool ask = m_form.storeList().chkInputVNCPwd->isChecked();
        const RemoteTools::ViewerSettings s = RemoteTools::ViewerSettings::fromIni(gBase.gsIniFile);
        QString error;
        // When the box is ticked an empty password is passed, and startViewer then hands nothing
        // over.
        if (!RemoteTools::startViewer(s, address, port, ask ? QString() : m_form.fvTCPVNCPwd, &error))
            throw AppError(errFileNotFound, s.program + QStringLiteral(": ") + error);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdVNC_Click"), e);
    }
}

void RemoteControl::cmdECHO_Click()
{
    try {
        QString address;
        if (!chosenStore(address))
            return;
        // An address cell that is entirely empty ends silently; only one holding blanks gets the
        // message below.
        if (address.isEmpty())
            return;
        if (address.trimmed().isEmpty()) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("沒有設定客戶的IP"));
            return;
        }
        address = address.trimmed();
        if (!RemoteTools::isHostOrAddress(address)) {
            DispElaMsg(m_form.elaMsg(), QStringLiteral("客戶的IP不正確: ") + address);
            return;
        }
        // The wait cursor shows while runPing runs its own event loop until ping ends.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pingExit = RemoteTools::runPing(address, &m_pingOutput);
        QApplication::restoreOverrideCursor();
        // -3: no message box while the program is ending.
        if (m_pingExit == -3)
            return; // the program is ending
        // Only -1 replaces the output; -2 and ping's own exit codes show what ping printed.
        if (m_pingExit == -1)
            m_pingOutput = QStringLiteral("無法執行 ") + RemoteTools::pingProgram();
        Prompt::msgBox(m_pingOutput, vbOKOnly | vbInformation, QStringLiteral("Ping ") + address);
    } catch (const std::exception &e) {
        // So the wait cursor does not stay after a throw from runPing.
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("cmdECHO_Click"), e);
    }
}

void RemoteControl::chkInputVNCPwd_Click()
{
    // Connected to toggled, so it saves Y or N on both ticking and unticking.
    SaveSetting(QStringLiteral("QV71"), QStringLiteral("QV71SQ"), QStringLiteral("chkInputVNCPwd"),
                m_form.storeList().chkInputVNCPwd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace qv
