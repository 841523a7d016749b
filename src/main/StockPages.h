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

    // One store's stock on the item grid, and its two row orders.
    void cmdProdOnLine_Click();
    void cmdSort_Click();
    // The stock report of the item grid and the one-item report of the store grid.
    void cmdPrintPQ21_Click();
    void cmdPrintPQ22_Click();

    // lblSCTime carries the last count's flag as its "Tag" property.
    FlexGridView *fgMATRPT = nullptr, *fgStoreSC = nullptr, *fgProdRPT = nullptr, *fgMenuItem = nullptr,
                 *fgStoreProd = nullptr;
    QLabel *lblStoreName = nullptr, *lblSCDate = nullptr, *lblSCTime = nullptr, *lblMatName = nullptr;
    QLabel *lblProdStore = nullptr, *lblProdDate = nullptr, *lblMessage = nullptr, *lblProdName = nullptr;
    QPushButton *cmdQryStock = nullptr, *cmdProdOnLine = nullptr, *cmdQryProdStock = nullptr, *cmdSort = nullptr,
                *cmdPrintPQ21 = nullptr, *cmdPrintPQ22 = nullptr, *cmdQryAllStore = nullptr;

private:
    // The stock query's work between the login and the last statement.
    void runProdOnLine();
    // Builds and shows one stock report of a grid (header row only: nothing).
    void printStockReport(FlexGridView *source, const QStringList &headings, bool productReport);
};

} // namespace qv
