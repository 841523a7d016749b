#pragma once
// Stock and production pages: material stock (7), daily production (8) and
// production and sales across stores (12).

#include "MainPageGroup.h"

namespace qv {

class StockPages : public MainPageGroup {
    Q_OBJECT
public:
    explicit StockPages(fmQV71SQ &form);

    QList<int> pages() const override { return {7, 8, 12}; }
    QWidget *buildPage(int page) override;
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // The loaders of pages 7, 8 and 12.
    void loadMaterialStock(const QString &storeName);
    void loadProdReport(const QString &opDate);
    void loadProdQuery(const QString &storeName);

    // lblSCTime carries the last count's flag as its "Tag" property.
    FlexGridView *fgMATRPT = nullptr, *fgStoreSC = nullptr, *fgProdRPT = nullptr, *fgMenuItem = nullptr,
                 *fgStoreProd = nullptr;
    QLabel *lblStoreName = nullptr, *lblSCDate = nullptr, *lblSCTime = nullptr, *lblMatName = nullptr;
    QLabel *lblProdStore = nullptr, *lblProdDate = nullptr, *lblMessage = nullptr;
    QPushButton *cmdQryStock = nullptr, *cmdProdOnLine = nullptr, *cmdQryProdStock = nullptr, *cmdSort = nullptr,
                *cmdPrintPQ21 = nullptr, *cmdQryAllStore = nullptr;
};

} // namespace qv
