#include "OperatorPages.h"

#include "fmQV71SQ.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

OperatorPages::OperatorPages(fmQV71SQ &form) : MainPageGroup(form) {}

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
