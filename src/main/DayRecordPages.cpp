#include "DayRecordPages.h"

#include "fmQV71SQ.h"

#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

DayRecordPages::DayRecordPages(fmQV71SQ &form) : MainPageGroup(form) {}

QWidget *DayRecordPages::buildPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    switch (index) {
    case 1: {
        txtMsg = new QPlainTextEdit(page);
        txtMsg->setObjectName(QStringLiteral("txtMsg"));
        lay->addWidget(txtMsg, 1);
        auto *bar = new QHBoxLayout;
        txtSendMsg = textBox(page, QStringLiteral("txtSendMsg"));
        cmdSendMsg = button(page, QStringLiteral("cmdSendMsg"), QStringLiteral("傳送訊息"));
        cmdUDP = button(page, QStringLiteral("cmdUDP"), QStringLiteral("廣播"));
        cmdEditMsg = button(page, QStringLiteral("cmdEditMsg"), QStringLiteral("編輯訊息"));
        bar->addWidget(txtSendMsg, 1);
        bar->addWidget(cmdSendMsg);
        bar->addWidget(cmdUDP);
        bar->addWidget(cmdEditMsg);
        lay->addLayout(bar);
        break;
    }
    case 3:
        fg1 = grid(page, QStringLiteral("fg1"));
        lay->addWidget(fg1);
        break;
    case 5:
        chkSaleAmtNoService = check(page, QStringLiteral("chkSaleAmtNoService"), QStringLiteral("營業淨額不含服務費"));
        lay->addWidget(chkSaleAmtNoService);
        fg3 = grid(page, QStringLiteral("fg3"));
        lay->addWidget(fg3);
        connect(chkSaleAmtNoService, &QCheckBox::toggled, this, &DayRecordPages::chkSaleAmtNoService_Click);
        break;
    case 6:
        fgINV = grid(page, QStringLiteral("fgINV"));
        lay->addWidget(fgINV);
        break;
    case 11:
        fgS1List = grid(page, QStringLiteral("fgS1List"));
        lay->addWidget(fgS1List);
        break;
    case 13:
        chkAppend = check(page, QStringLiteral("chkAppend"), QStringLiteral("附加在檔案之後"));
        lay->addWidget(chkAppend);
        fgVCardLog = grid(page, QStringLiteral("fgVCardLog"));
        lay->addWidget(fgVCardLog);
        connect(chkAppend, &QCheckBox::toggled, this, &DayRecordPages::chkAppend_Click);
        break;
    default:
        break;
    }
    return page;
}

bool DayRecordPages::getPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap)
{
    try {
        pvPay1Cap = QStringLiteral("信用卡");
        pvPay2Cap = QStringLiteral("簽帳");
        pvPay3Cap = QStringLiteral("公司招待");
        if (pvPay4Cap)
            *pvPay4Cap = QStringLiteral("其它");
        const QString sql = QStringLiteral("SELECT Code, Dscp") + QStringLiteral(" From XXCODE")
                            + QStringLiteral(" WHERE CodeType = 'PayType'")
                            + QStringLiteral("   AND Code in ('1', '2', '3', '4')") + QStringLiteral(" ORDER BY Code");
        FlexGrid &tmp = form().fgTmp();
        SelectData(form().fvAPID, sql, tmp, form().link(), 0);
        for (int r = tmp.fixedRows(); r < tmp.rows(); ++r) {
            const QString code = tmp.textMatrix(r, 0).trimmed();
            const QString dscp = tmp.textMatrix(r, 1);
            if (code == QLatin1String("1"))
                pvPay1Cap = dscp;
            else if (code == QLatin1String("2"))
                pvPay2Cap = dscp;
            else if (code == QLatin1String("3"))
                pvPay3Cap = dscp;
            else if (code == QLatin1String("4") && pvPay4Cap)
                *pvPay4Cap = dscp;
        }
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("getPayType"), e);
        return false;
    }
}

void DayRecordPages::chkAppend_Click()
{
    SaveSetting(QStringLiteral("QV71"), QStringLiteral("QV71SQ"), QStringLiteral("chkAppend"),
                chkAppend->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void DayRecordPages::chkSaleAmtNoService_Click()
{
    SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("chkSaleAmtNoService"),
                chkSaleAmtNoService->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace qv
