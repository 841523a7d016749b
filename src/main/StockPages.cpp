#include "StockPages.h"

#include "fmQV71SQ.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

StockPages::StockPages(fmQV71SQ &form) : MainPageGroup(form) {}

QWidget *StockPages::buildPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_%1").arg(index));
    auto *lay = new QVBoxLayout(page);
    if (index == 7) {
        auto *head = new QHBoxLayout;
        lblStoreName = label(page, QStringLiteral("lblStoreName"));
        lblSCDate = label(page, QStringLiteral("lblSCDate"));
        lblSCTime = label(page, QStringLiteral("lblSCTime"));
        lblMatName = label(page, QStringLiteral("lblMatName"));
        cmdQryStock = button(page, QStringLiteral("cmdQryStock"), QStringLiteral("各店庫存查詢"));
        for (QWidget *w : std::initializer_list<QWidget *>{lblStoreName, lblSCDate, lblSCTime, lblMatName, cmdQryStock})
            head->addWidget(w);
        head->addStretch();
        lay->addLayout(head);
        auto *grids = new QHBoxLayout;
        fgMATRPT = grid(page, QStringLiteral("fgMATRPT"));
        fgStoreSC = grid(page, QStringLiteral("fgStoreSC"));
        grids->addWidget(fgMATRPT, 1);
        grids->addWidget(fgStoreSC, 2);
        lay->addLayout(grids, 1);
    } else if (index == 8) {
        fgProdRPT = grid(page, QStringLiteral("fgProdRPT"));
        lay->addWidget(fgProdRPT);
    } else {
        auto *head = new QHBoxLayout;
        lblProdStore = label(page, QStringLiteral("lblProdStore"));
        lblProdDate = label(page, QStringLiteral("lblProdDate"));
        cmdProdOnLine = button(page, QStringLiteral("cmdProdOnLine"), QStringLiteral("產銷查詢"));
        cmdQryProdStock = button(page, QStringLiteral("cmdQryProdStock"), QStringLiteral("各店產銷"));
        cmdQryAllStore = button(page, QStringLiteral("cmdQryAllStore"), QStringLiteral("全部分店"));
        cmdSort = button(page, QStringLiteral("cmdSort"), QStringLiteral("排序"));
        cmdPrintPQ21 = button(page, QStringLiteral("cmdPrintPQ21"), QStringLiteral("列印"));
        for (QWidget *w : std::initializer_list<QWidget *>{lblProdStore, lblProdDate, cmdProdOnLine, cmdQryProdStock,
                                                           cmdQryAllStore, cmdSort, cmdPrintPQ21})
            head->addWidget(w);
        head->addStretch();
        lay->addLayout(head);
        auto *grids = new QHBoxLayout;
        fgMenuItem = grid(page, QStringLiteral("fgMenuItem"));
        fgStoreProd = grid(page, QStringLiteral("fgStoreProd"));
        grids->addWidget(fgMenuItem, 1);
        grids->addWidget(fgStoreProd, 1);
        lay->addLayout(grids, 1);
        lblMessage = label(page, QStringLiteral("lblMessage"));
        lay->addWidget(lblMessage);
    }
    return page;
}

} // namespace qv
