// StockPages: the queries that visit every store of the store list, one
// after the other on the window's store link (StoreRound).
#include "StockPages.h"

#include "LiveStatusPage.h"
#include "LoginWait.h"
#include "StoreListPage.h"
#include "StoreRound.h"
#include "fmQV71SQ.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "dialogs/fmQryProdNow.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {
// Stores the text in gADO.gvMsg and shows it through DispElaMsg in the form's message area. Every
// message of these store queries goes through here.
void say(fmQV71SQ &f, const QString &text)
{
    gADO.gvMsg = text;
    DispElaMsg(f.elaMsg(), gADO.gvMsg);
}
} // namespace

FlexGrid &StockPages::fgQryProdNow()
{
    // Created on first use and kept for the life of this object, so every all-store query reuses
    // the same work grid.
    if (!m_fgQryProdNow) {
        m_fgQryProdNow = std::make_unique<FlexGrid>(1, 9, 1, 0);
        m_fgQryProdNow->setName(QStringLiteral("fgQryProdNow"));
    }
    return *m_fgQryProdNow;
}

FlexGrid &StockPages::fgBOM()
{
    // Created empty on first use. Each call of GetMatData hands it to materialFigures.
    if (!m_fgBOM) {
        m_fgBOM = std::make_unique<FlexGrid>(0, 0, 0, 0);
        m_fgBOM->setName(QStringLiteral("fgBOM"));
    }
    return *m_fgBOM;
}

StoreStatement StockPages::storeStatements()
{
    // The returned statement captures this, so it must not outlive the object. Each call empties
    // the target down to its fixed rows before reading.
    return [this](const QString &sql, FlexGrid &target) {
        target.setRows(target.fixedRows());
        // An error reply leaves a code; a statement left unanswered leaves none.
        if (!SelectData(form().fvAPID, sql, target, form().link(), 0, QStringLiteral("00")) && gTCP.gsTCPCode.isEmpty())
            m_unanswered = true;
    };
}

// --- Every store's current stock of the chosen store's menu -------------------------------

void StockPages::cmdQryAllStore_Click()
{
    // The button is hidden while the round runs, and processEvents makes that take effect at once,
    // so it cannot be pressed twice. It is shown again on every path, including after an
    // exception.
    cmdQryAllStore->setVisible(false);
    QCoreApplication::processEvents();
    try {
        // The result window opens only when queryAllStores reports that the menu was read.
        if (queryAllStores())
            fmQryProdNow::instance().ShowForm();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdQryAllStore_Click"), e);
    }
    cmdQryAllStore->setVisible(true);
    QCoreApplication::processEvents();
}

bool StockPages::queryAllStores()
{
    using namespace AllStoreStock;
    fmQV71SQ &f = form();
    f.readCommonPassword();
    const FlexGrid &ip = f.storeList().fgIP->grid();
    const int chosen = ip.row();
    // Row 0 of the store list is its header, so a row below 1 or past the end means no store is
    // chosen, and nothing is queried.
    if (chosen < 1 || chosen >= ip.rows()) {
        say(f, QStringLiteral("無法連線."));
        return false;
    }
    // The store at grid row chosen is taken below as entry chosen - 1, because the list holds one
    // entry per data row after the header.
    const QList<RoundStore> stores = StoreRound::storesOf(ip, f.fvPortNo);
    const int n = int(stores.size());
    QStringList names;
    for (const RoundStore &s : stores)
        names << s.name;

    // The chosen store first, for its menu; then every store for its figures.
    StoreRoundPlan plan;
    // The round makes n + 1 logins. Index 0 is the chosen store, read once for its menu; indices 1
    // to n are every store, the chosen one included, read for figures. For example, with three
    // stores and row 2 chosen, the order is store 2, store 1, store 2, store 3.
    plan.stores = QList<RoundStore>{stores.at(chosen - 1)} + stores;
    plan.sharedPassword = f.fvTCPVNCPwd;
    plan.loginWaitTenths = LoginWaitTenths(f.liveStatus().txtTrySec->text());
    plan.drop = StoreRoundPlan::Drop::BeforeNextStore;

    const QString day = f.storeList().txtOpDate->text();
    FlexGrid &tmp = f.fgTmp();
    FlexGrid &work = fgQryProdNow();
    FlexGrid &list = fmQryProdNow::instance().fgList();
    const StoreStatement run = storeStatements();
    QHash<QString, int> itemAt;
    QList<QStringList> result;
    bool ready = false;

    StoreRound(f).run(plan, [&](int i, const RoundStore &store, const RoundLogin &login) {
        if (i == 0) {
            // If the chosen store refuses the login, the callback returns false and ready stays
            // false, so no result window is shown.
            if (!login.accepted()) {
                say(f, QStringLiteral("無法連線."));
                return false;
            }
            tmp.setRows(0);
            headerOnly(work, workHeader());
            // The list window's grid is laid out with one column per store name before any figures
            // arrive.
            layOutList(list, names);
            run(StockSql::allStoreMenu(), tmp);
            // The menu builds the work grid's item rows and the result rows. itemAt maps each item
            // to its work row so that later answers can be placed by name.
            result = addMenu(tmp, work, n);
            itemAt = itemRows(work);
            // ready is set only here, after the menu was read.
            ready = true;
            return true;
        }
        // A store that refuses the login is reported by name and skipped, and the round goes on to
        // the next store.
        if (!login.accepted()) {
            say(f, store.name + QStringLiteral("無法連線."));
            return true;
        }
        // The previous store's figures are cleared first, so an item this store gives no answer
        // for keeps no old number.
        clearFigures(work);
        // Five daily queries for the date in txtOpDate, each paired with the work column it fills.
        const struct {
            QString sql;
            int column;
        } figures[] = {
            {StockSql::dailySales(day), ColSold},
            {StockSql::openingCount(day), ColCount},
            {StockSql::dailyProduction(day), ColMade},
            {StockSql::dailyTransfersIn(day), ColIn},
            {StockSql::dailyTransfersOut(day), ColOut},
        };
        // The queries run in this order on the scratch grid. Each one empties tmp before reading,
        // so one query's quantities never mix with the previous one's.
        for (const auto &fig : figures) {
            run(fig.sql, tmp);
            takeQuantities(tmp, itemAt, work, fig.column);
        }
        // computeNow derives the current stock from the filled columns. copyStore then receives
        // this store's index i (1 to n) together with n.
        computeNow(work);
        copyStore(work, result, i, n);
        return true;
    });
    // Result rows are appended even when the round stopped early. If no menu was read, result is
    // empty and nothing is added.
    list.appendRows(result);
    return ready;
}

// --- One item or one material at every store ------------------------------------------------

void StockPages::acrossStores(FlexGrid &result, int statusCol, const std::function<bool(int row)> &fill)
{
    fmQV71SQ &f = form();
    f.readCommonPassword();
    StoreRoundPlan plan;
    plan.stores = StoreRound::storesOf(f.storeList().fgIP->grid(), f.fvPortNo);
    plan.sharedPassword = f.fvTCPVNCPwd;
    plan.loginWaitTenths = LoginWaitTenths(f.liveStatus().txtTrySec->text());
    plan.drop = StoreRoundPlan::Drop::AfterEachStore;
    // Rows below the header are dropped, so each run starts from an empty list of stores.
    result.setRows(result.fixedRows());

    const bool ran = StoreRound(f).run(plan, [&](int, const RoundStore &store, const RoundLogin &login) {
        // Every store gets a row whatever the login outcome, with its name in column 0 and empty
        // figures.
        QStringList line(result.cols());
        line[0] = store.name;
        result.appendRow(line);
        const int row = result.rows() - 1;
        if (!login.accepted()) {
            // A refused login shows the login's own text, or 連線失敗 when that text is empty.
            result.setTextMatrix(row, statusCol, login.text.isEmpty() ? QStringLiteral("連線失敗") : login.text);
        } else {
            result.setTextMatrix(row, statusCol, QStringLiteral("連線成功"));
            // fill writes the figures. When it answers false, the status changes from 連線成功 to
            // 查詢失敗, while any cells fill already wrote stay in place.
            if (!fill(row))
                result.setTextMatrix(row, statusCol, QStringLiteral("查詢失敗"));
        }
        // The grid is resized after each store, so it follows the round as it goes.
        result.autoSize(0, result.cols() - 1);
        // The callback always returns true, so a failed store never ends the round.
        return true;
    });
    // The 查詢完成 message appears only when the round itself reports that it ran.
    if (ran)
        say(f, QStringLiteral("查詢完成"));
}

void StockPages::cmdQryProdStock_Click()
{
    fmQV71SQ &f = form();
    try {
        const FlexGrid &items = fgMenuItem->grid();
        // A grid with only its header row means the store's menu was not loaded on page 12.
        if (items.rows() <= 1) {
            say(f, QStringLiteral("該店未建立MENU"));
            return;
        }
        const int r = items.row();
        if (r < 1 || r >= items.rows()) {
            say(f, QStringLiteral("請先選擇一個品項"));
            return;
        }
        // Column 1 holds the item name, which is the key passed to GetPordData.
        const QString item = items.textMatrix(r, 1);
        lblProdName->setText(item);
        FlexGrid &out = fgStoreProd->grid();
        // Column 9 is the status column. The eight figures go to columns 1 to 8, with the current
        // stock last.
        acrossStores(out, 9, [&](int row) {
            ProductFigures p;
            if (!GetPordData(item, p))
                return false;
            const QStringList cells{p.countDate,
                                    ToText(p.counted),
                                    ToText(p.goodsIn),
                                    ToText(p.customerOrders),
                                    ToText(p.transfersOut),
                                    ToText(p.sales),
                                    ToText(p.pickUps),
                                    ToText(p.current())};
            for (int c = 0; c < cells.size(); ++c)
                out.setTextMatrix(row, 1 + c, cells.at(c));
            return true;
        });
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdQryProdStock_Click"), e);
    }
}

void StockPages::cmdQryStock_Click()
{
    fmQV71SQ &f = form();
    try {
        const FlexGrid &mats = fgMATRPT->grid();
        if (mats.rows() <= 1) {
            say(f, QStringLiteral("該店未建立物料主檔"));
            return;
        }
        const int r = mats.row();
        if (r < 1 || r >= mats.rows()) {
            say(f, QStringLiteral("請先選擇一個物料"));
            return;
        }
        FlexGrid &out = fgStoreSC->grid();
        // A count flagged "D" carries no time of day.
        out.setColHidden(2, lblSCTime->property("Tag").toString() == QLatin1String("D"));
        const QString material = mats.textMatrix(r, 1);
        lblMatName->setText(material);
        // Status goes to column 8. The date and time take columns 1 and 2, and the five quantities
        // follow in columns 3 to 7.
        acrossStores(out, 8, [&](int row) {
            MaterialFigures m;
            if (!GetMatData(material, m))
                return false;
            const QStringList cells{m.countDate,          m.countTime,          ToText(m.counted),
                                    ToText(m.goodsIn),    ToText(m.transfersOut), ToText(m.usedBySales),
                                    ToText(m.current())};
            for (int c = 0; c < cells.size(); ++c)
                out.setTextMatrix(row, 1 + c, cells.at(c));
            return true;
        });
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdQryStock_Click"), e);
    }
}

bool StockPages::GetPordData(const QString &itemName, ProductFigures &figures)
{
    try {
        // Reset before the statements run, because storeStatements only ever sets it. A true left
        // over from an earlier store would otherwise mark this one as unread.
        m_unanswered = false;
        // productFigures runs its statements through the given StoreStatement on the form's
        // scratch grid, for today's date.
        figures = productFigures(storeStatements(), form().fgTmp(), itemName, Clock::today());
        // A store that left a statement unanswered was not read: its figures stay empty.
        return !m_unanswered;
    } catch (const std::exception &e) {
        // An exception is reported and the store counts as not read, so acrossStores marks it
        // 查詢失敗.
        ShowError(QStringLiteral("fmQV71SQ_GetPordData"), e);
        return false;
    }
}

bool StockPages::GetMatData(const QString &matName, MaterialFigures &figures)
{
    try {
        // Same reset as in GetPordData. fgBOM is passed as the grid for the material's usage rows.
        m_unanswered = false;
        figures = materialFigures(storeStatements(), form().fgTmp(), fgBOM(), matName, Clock::today());
        // A store that left a statement unanswered was not read: its figures stay empty.
        return !m_unanswered;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_GetMatData"), e);
        return false;
    }
}

} // namespace qv
