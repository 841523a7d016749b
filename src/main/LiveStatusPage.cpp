#include "LiveStatusPage.h"

#include "fmQV71SQ.h"

#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

LiveStatusPage::LiveStatusPage(fmQV71SQ &form) : MainPageGroup(form) {}

QWidget *LiveStatusPage::buildPage(int)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_2"));
    auto *lay = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    cmdQry = button(page, QStringLiteral("cmdQry"), QStringLiteral("查詢"));
    cmdCancel = button(page, QStringLiteral("cmdCancel"), QStringLiteral("中止查詢"));
    chkAutoQuery = check(page, QStringLiteral("chkAutoQuery"), QStringLiteral("自動查詢"));
    chkSelectStore = check(page, QStringLiteral("chkSelectStore"), QStringLiteral("依選擇的分店查詢"));
    chkdNotCalcMonthAmt = check(page, QStringLiteral("chkdNotCalcMonthAmt"), QStringLiteral("不統計月累計"));
    txtTrySec = textBox(page, QStringLiteral("txtTrySec"), QStringLiteral("7"));
    txtTrySec->setMaximumWidth(60);
    txtQryTime = textBox(page, QStringLiteral("txtQryTime"));
    txtQryTime->setMaximumWidth(90);
    txtQryTime->setReadOnly(true);
    txtDisconnectCnt = textBox(page, QStringLiteral("txtDisconnectCnt"));
    txtDisconnectCnt->setMaximumWidth(60);
    txtDisconnectCnt->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdQry, cmdCancel, chkAutoQuery, chkSelectStore, chkdNotCalcMonthAmt})
        bar->addWidget(w);
    bar->addWidget(label(page, QStringLiteral("lblTrySec"), QStringLiteral("連線秒數")));
    bar->addWidget(txtTrySec);
    bar->addWidget(txtQryTime);
    bar->addWidget(txtDisconnectCnt);
    bar->addStretch();
    lay->addLayout(bar);
    auto *grids = new QHBoxLayout;
    fgStore = grid(page, QStringLiteral("fgStore"));
    fgStore->grid().setRows(1);
    fgStore->grid().setCols(6);
    fgStore->grid().setFixedRows(1);
    fgList = grid(page, QStringLiteral("fgList"));
    grids->addWidget(fgStore, 1);
    grids->addWidget(fgList, 4);
    lay->addLayout(grids);

    TimerAutoQuery = new QTimer(page);
    TimerAutoQuery->setObjectName(QStringLiteral("TimerAutoQuery"));
    connect(cmdQry, &QPushButton::clicked, this, &LiveStatusPage::cmdQry_Click);
    connect(chkSelectStore, &QCheckBox::toggled, this, &LiveStatusPage::chkSelectStore_Click);
    connect(chkdNotCalcMonthAmt, &QCheckBox::toggled, this, &LiveStatusPage::chkdNotCalcMonthAmt_Click);
    return page;
}

void LiveStatusPage::loadPage(int, const QString &, const QString &) {}

void LiveStatusPage::cmdQry_Click() { ++m_queryRuns; }

void LiveStatusPage::chkSelectStore_Click()
{
    SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("chkSelectStore"),
                chkSelectStore->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void LiveStatusPage::chkdNotCalcMonthAmt_Click()
{
    SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("chkdNotCalcMonthAmt"),
                chkdNotCalcMonthAmt->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace qv
