#pragma once
// Stock and production pages: material stock (7), daily production (8) and
// production and sales across stores (12).

#include "MainPageGroup.h"
#include "StockAcrossStores.h"

#include <memory>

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

    // --- Queries that visit every store (StockPagesStores.cpp) ---------------------
    // 各店即時庫存: every store's current stock of the chosen store's menu, shown
    // in fmQryProdNow.
    void cmdQryAllStore_Click();
    // The same run without the result window: true when the result is ready.
    bool queryAllStores();
    // 選取品項查詢 of page 12: the chosen item at every store, into fgStoreProd.
    void cmdQryProdStock_Click();
    // 選取品項查詢 of page 7: the chosen material at every store, into fgStoreSC.
    void cmdQryStock_Click();
    // One logged-in store's figures; false after a reported run-time error or
    // when a statement got no answer within the wait (nothing was read then).
    bool GetPordData(const QString &itemName, ProductFigures &figures);
    bool GetMatData(const QString &matName, MaterialFigures &figures);
    // Hidden work grids: one store's figures of the all-store query, and a
    // material's usage rows.
    FlexGrid &fgQryProdNow();
    FlexGrid &fgBOM();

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
    // The loop of the item and material queries: one result row per store,
    // its status in statusCol; fill writes a logged-in store's figures into
    // its row and answers false when they could not be read.
    void acrossStores(FlexGrid &result, int statusCol, const std::function<bool(int row)> &fill);
    // SelectData on the connected store into a grid emptied first; a statement
    // that got no answer sets m_unanswered.
    StoreStatement storeStatements();
    std::unique_ptr<FlexGrid> m_fgQryProdNow, m_fgBOM;
    bool m_unanswered = false;
};

} // namespace qv
