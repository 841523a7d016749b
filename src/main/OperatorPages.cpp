#include "OperatorPages.h"

#include "fmQV71SQ.h"
#include "PageLoaderSql.h"

#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "platform/StatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

OperatorPages::OperatorPages(fmQV71SQ &form) : MainPageGroup(form) {}

QString OperatorPages::fgUserTag() const { return fgUser->property("Tag").toString(); }
void OperatorPages::setFgUserTag(const QString &tag) { fgUser->setProperty("Tag", tag); }

void OperatorPages::loadPage(int page, const QString &, const QString &)
{
    if (page != 9)
        return;
    FlexGrid &group = fgGroup->grid();
    headerOnly(group, QStringLiteral("組別代碼|名稱"));
    group.autoSize(0, group.cols() - 1);
    FlexGrid &user = fgUser->grid();
    headerOnly(user, QStringLiteral("序號|組別|作業人員代號|姓名|PWD"));
    user.autoSize(0, user.cols() - 1);
    user.setColHidden(0, true);
    for (int c = 1; c <= 3; ++c)
        user.setColAlignment(c, FlexGrid::AlignLeft);

    const bool offered = !form().fvStoreTag().isEmpty();
    if (!offered)
        DispElaMsg(form().elaMsg(), QStringLiteral("目前不提供此功能..."));
    for (QPushButton *b : {cmdQryGroup, cmdAddUser, cmdDeleteUser, cmdUpdateUser, cmdSetPassword})
        b->setEnabled(offered);
    if (offered)
        cmdQryGroup_Click();
    setFgUserTag(QString());
}

void OperatorPages::cmdQryGroup_Click()
{
    try {
        fmQV71SQ &f = form();
        DispElaMsg(f.elaMsg(), QStringLiteral("查詢組別中..."));
        FlexGrid &group = fgGroup->grid();
        SelectData(f.fvAPID, LoaderSql::operatorGroups(), group, f.link(), 0, QStringLiteral("04"));
        group.autoSize(0, group.cols() - 1);
        FlexGrid &user = fgUser->grid();
        user.setRows(qMax(1, user.fixedRows()));
        setFgUserTag(QString());
        f.elaMsg()->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdQryGroup_Click"), e);
    }
}

QWidget *OperatorPages::buildPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    if (index == 9) {
        auto *bar = new QHBoxLayout;
        cmdQryGroup = button(page, QStringLiteral("cmdQryGroup"), QStringLiteral("查詢"));
        cmdAddUser = button(page, QStringLiteral("cmdAddUser"), QStringLiteral("新增人員"));
        cmdDeleteUser = button(page, QStringLiteral("cmdDeleteUser"), QStringLiteral("刪除人員"));
        cmdUpdateUser = button(page, QStringLiteral("cmdUpdateUser"), QStringLiteral("修改人員"));
        cmdSetPassword = button(page, QStringLiteral("cmdSetPassword"), QStringLiteral("設定密碼"));
        for (QWidget *w : std::initializer_list<QWidget *>{cmdQryGroup, cmdAddUser, cmdDeleteUser, cmdUpdateUser, cmdSetPassword})
            bar->addWidget(w);
        bar->addStretch();
        lay->addLayout(bar);
        auto *grids = new QHBoxLayout;
        fgGroup = grid(page, QStringLiteral("fgGroup"));
        fgUser = grid(page, QStringLiteral("fgUser"));
        connect(cmdQryGroup, &QPushButton::clicked, this, &OperatorPages::cmdQryGroup_Click);
        grids->addWidget(fgGroup, 1);
        grids->addWidget(fgUser, 2);
        lay->addLayout(grids, 1);
    } else {
        lay->addWidget(label(page, QStringLiteral("lblSetup"), QStringLiteral("Setup")));
        lay->addStretch();
    }
    return page;
}

} // namespace qv
