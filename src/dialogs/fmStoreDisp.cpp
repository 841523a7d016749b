/*
 * Shows one window used three ways. SelectZone fills a single-column zone list. SelectStore shows
 * whatever list the caller put in fgList(). SelectStoreTree builds a zone/store tree filtered by
 * StoreRight, then goes on as SelectStore. showAndConfirm clears m_confirmed and runs exec; only
 * cmdOK_Click sets it true before hiding. Rows are tagged in rowData: zone nodes with "X", listed
 * stores with "I". Zone rows never count as marked.
 */
#include "fmStoreDisp.h"

#include "DialogKit.h"
#include "PickListKit.h"
#include "core/basBaseForms.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {
namespace {

// Row data tag for a zone node of the tree. Such rows fold on click and can never be marked or
// confirmed.
const QString kZoneRow = QStringLiteral("X");
// Row data tag for a store row of the tree.
const QString kStoreRow = QStringLiteral("I");

// Shared by SelectZone and StoreDisp, so both list the same zones in the same order.
QString zoneStatement()
{
    return QStringLiteral("SELECT distinct ZoneNo ") + QStringLiteral(" From Store ")
         + QStringLiteral("  where zoneno <> 'XXX' ") + QStringLiteral("   ORDER BY ZoneNo");
}

// The first column of every row of a statement on the shared connection.
QStringList columnOf(const QString &sql)
{
    QStringList out;
    Recordset rs = gADO.gcnHQ.query(sql);
    while (!rs.eof()) {
        out << rs.text(0);
        rs.moveNext();
    }
    return out;
}

} // namespace

fmStoreDisp &fmStoreDisp::instance() { return dlg::sharedInstance<fmStoreDisp>(); }

fmStoreDisp::fmStoreDisp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStoreDisp"));
    setWindowTitle(QStringLiteral("分店選擇"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(5400), dlg::px(7200));

    m_elaPage = new QWidget(this);
    m_elaPage->setObjectName(QStringLiteral("elaPage"));
    m_fgList = picklist::makeTreeList(m_elaPage, this, [this] { fgList_Click(); });
    FlexGrid &g = m_fgList->grid();
    g.setRows(1);
    g.setCols(2);
    g.setFixedRows(1);

    m_elaSBar = new QWidget(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_chkSelectStoreAll = new QCheckBox(QStringLiteral("選擇所有的分店"), m_elaSBar);
    m_chkSelectStoreAll->setObjectName(QStringLiteral("chkSelectStoreAll"));
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSBar);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), m_elaSBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (auto *b : {m_cmdOK, m_cmdCancel})
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
    auto *sb = new QHBoxLayout(m_elaSBar);
    sb->addWidget(m_chkSelectStoreAll);
    sb->addStretch(1);
    sb->addWidget(m_cmdOK);
    sb->addWidget(m_cmdCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(m_elaPage, 1);
    v->addWidget(m_elaSBar);

    connect(m_cmdOK, &QPushButton::clicked, this, &fmStoreDisp::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &fmStoreDisp::cmdCancel_Click);
    connect(m_chkSelectStoreAll, &QCheckBox::toggled, this, &fmStoreDisp::chkSelectStoreAll_Click);
}

// Only the flag is set here. Nothing is read from the database until StoreDisp or SelectZone runs.
void fmStoreDisp::ensureLoaded() { m_loaded = true; }

// SelectZone calls this at its end; other callers never reach it.
void fmStoreDisp::unload()
{
    // The next load starts from an empty list, as a freshly created window would.
    m_loaded = false;
    FlexGrid &g = m_fgList->grid();
    g.setRows(1);
    g.setCols(2);
    g.clear();
    // Signals are blocked so that unchecking does not run chkSelectStoreAll_Click and repaint the
    // rows.
    m_chkSelectStoreAll->blockSignals(true);
    m_chkSelectStoreAll->setChecked(false);
    m_chkSelectStoreAll->blockSignals(false);
}

FlexGrid &fmStoreDisp::fgList()
{
    ensureLoaded();
    return m_fgList->grid();
}

QList<int> fmStoreDisp::markedRows() const
{
    QList<int> out;
    const FlexGrid &g = m_fgList->grid();
    // Starts at row 1 to skip the heading row. In a list the caller filled, rows without the "X"
    // tag count as data rows.
    for (int r = 1; r < g.rows(); ++r)
        if (g.isSelected(r) && g.rowData(r).toString() != kZoneRow)
            out << r;
    return out;
}

// hide() from OK or Cancel ends exec without a close event, so the value cmdOK_Click sets survives
// until it is returned here.
bool fmStoreDisp::showAndConfirm()
{
    m_confirmed = false;
    // The list starts without a current row: a row counts only once the operator chose it.
    m_cmdOK->setFocus();
    exec();
    return m_confirmed;
}

bool fmStoreDisp::SelectZone(QString &pvZone)
{
    bool result = false;
    try {
        ensureLoaded();
        ZoneNo.clear();
        StoreID.clear();
        FlexGrid &g = m_fgList->grid();
        g.setRows(1);
        // A single column: fgList_Click and cmdOK_Click then leave StoreID empty.
        g.setCols(1);
        g.setTextMatrix(0, 0, QStringLiteral("區域"));
        Recordset rs = gADO.gcnHQ.query(zoneStatement());
        while (!rs.eof()) {
            g.addItem(rs.text(0));
            rs.moveNext();
        }
        // Leaves no current row, so OK does nothing until the operator clicks a zone. The
        // select-all box is hidden, which closes that route as well.
        g.setRow(-1);
        g.autoSize(0, g.cols() - 1);
        m_chkSelectStoreAll->hide();
        // Only a zone actually picked counts; OK without one gives false.
        if (showAndConfirm() && !ZoneNo.isEmpty()) {
            pvZone = ZoneNo;
            result = true;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SelectZone"), e);
        result = false;
    }
    // Runs on success and on failure alike, so the box is visible again for the next SelectStore.
    m_chkSelectStoreAll->show();
    unload();
    return result;
}

bool fmStoreDisp::SelectStore()
{
    try {
        ensureLoaded();
        m_chkSelectStoreAll->show();
        // Returns false when OK closed the window with no row marked. This includes select-all
        // checked on a list that holds only zone rows.
        return showAndConfirm() && !markedRows().isEmpty();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SelectStore"), e);
        return false;
    }
}

bool fmStoreDisp::SelectStoreTree()
{
    ensureLoaded();
    StoreDisp();   // reports its own failures and leaves the list empty
    return SelectStore();
}

// The statement returns no rows but fails when StoreRight is missing. Any failure, of whatever
// kind, gives false.
bool fmStoreDisp::DBTableExists()
{
    m_rightsTable = false;
    try {
        gADO.gcnHQ.query(QStringLiteral("Select count(*) from StoreRight ") + QStringLiteral(" Where 1 <> 1 "));
        m_rightsTable = true;
    } catch (...) {
    }
    return m_rightsTable;
}

// Any throw leaves only the heading row and shows the error, so the caller's list is never half
// filled.
void fmStoreDisp::StoreDisp()
{
    FlexGrid &g = m_fgList->grid();
    auto refuse = [&](const QString &why) {
        // Fails closed: a store is never listed when its rights cannot be read.
        g.setRows(1);
        Prompt::msgBox(why, vbOKOnly | vbExclamation);
    };
    try {
        g.setRows(1);
        g.setCols(2);
        g.setFormatString(QStringLiteral("區域|分店"));
        if (!DBTableExists()) {
            refuse(QStringLiteral("讀不到分店權限資料 (StoreRight), 不列出任何分店."));
            return;
        }
        // The group comes from gsGrpID when it is set, otherwise from the operator's id_user row.
        QString group = gBase.gsGrpID.trimmed();
        if (group.isEmpty()) {
            Recordset rs = gADO.gcnHQ.query(QStringLiteral("SELECT GrpID FROM id_user WHERE UserID = ") + QuotStr(gBase.gsUserID));
            if (!rs.eof())
                group = rs.text(0).trimmed();
        }
        if (group.isEmpty()) {
            refuse(QStringLiteral("查不到作業人員 ") + gBase.gsUserID + QStringLiteral(" 的組別, 不列出任何分店."));
            return;
        }
        // Redrawing stays off while rows are added. Every exit after this point turns it back on,
        // including the catch.
        g.setRedraw(false);
        // Each list is read to its end before the next statement runs: a server
        // connection streams one result at a time.
        const QStringList zones = columnOf(zoneStatement());
        for (const QString &zone : zones) {
            // The tab splits the text into columns. A zone node has only column 0 filled.
            g.addItem(zone + QLatin1Char('\t'));
            const int node = g.rows() - 1;
            g.setIsSubtotal(node, true);
            g.setRowData(node, kZoneRow);
            const QStringList stores = columnOf(QStringLiteral("SELECT StoreID  From store") + QStringLiteral("  WHERE ZoneNo = ")
                                                + QuotStr(zone) + QStringLiteral("    ORDER BY ZoneNo, listno , storeid "));
            for (const QString &store : stores) {
                Recordset right = gADO.gcnHQ.query(
                    QStringLiteral("select * from StoreRight ") + QStringLiteral(" where storeid = ") + QuotStr(store)
                    + QStringLiteral("   and apid = ") + QuotStr(gADO.gsAPID) + QStringLiteral("   and GrpID = ") + QuotStr(group));
                // A store is hidden only when its StoreRight row for this program and group has
                // CFlag "Y". No row, or any other flag, lists it.
                const bool hidden = !right.eof() && right.text(QStringLiteral("CFlag")).trimmed() == QLatin1String("Y");
                right.close();
                if (!hidden) {
                    g.addItem(zone + QLatin1Char('\t') + store);
                    g.setRowData(g.rows() - 1, kStoreRow);
                }
            }
        }
        // Builds the tree from the subtotal zone nodes and their stores.
        g.outline(1);
        g.setRow(-1);
        g.autoSize(0, g.cols() - 1);
        g.setRedraw(true);
    } catch (const std::exception &e) {
        g.setRows(1);
        g.setRedraw(true);
        ShowError(QStringLiteral("StoreDisp"), e);
    }
}

// Uses the current row, not a passed index. A click above the data, or with no current row, does
// nothing.
void fmStoreDisp::fgList_Click()
{
    try {
        FlexGrid &g = m_fgList->grid();
        const int r = g.row();
        if (r < 1)
            return;
        if (g.rowData(r).toString() == kZoneRow) {
            g.toggleNode(r);   // a zone of the tree folds and opens
            return;
        }
        ZoneNo = g.textMatrix(r, 0);
        if (g.cols() > 1)
            StoreID = g.textMatrix(r, 1);
        // Each click flips the mark. Clicking the same store twice unmarks it, yet ZoneNo and
        // StoreID still hold that store.
        picklist::paintMark(g, r, !g.isSelected(r), picklist::markedColor());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMenuDisp_fgList_Click"), e);
    }
}

// Connected to toggled, so it runs on every check and uncheck. It sets every data row's mark to
// the box's state and leaves zone nodes unpainted.
void fmStoreDisp::chkSelectStoreAll_Click()
{
    try {
        FlexGrid &g = m_fgList->grid();
        const bool on = m_chkSelectStoreAll->isChecked();
        for (int r = 1; r < g.rows(); ++r) {
            if (g.rowData(r).toString() == kZoneRow)
                continue;
            picklist::paintMark(g, r, on, picklist::markedColor());
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmStoreDisp_chkSelectStoreAll_Click"), e);
    }
}

// With no current row, OK confirms only in store mode with select-all checked. A zone node as the
// current row is ignored, and the window stays open.
void fmStoreDisp::cmdOK_Click()
{
    try {
        const FlexGrid &g = m_fgList->grid();
        const int r = g.row();
        if (r < 1) {
            if (m_chkSelectStoreAll->isVisible() && m_chkSelectStoreAll->isChecked()) {
                m_confirmed = true;
                hide();
            }
            return;
        }
        if (g.rowData(r).toString() == kZoneRow)
            return;
        ZoneNo = g.textMatrix(r, 0);
        if (g.cols() > 1)
            StoreID = g.textMatrix(r, 1);
        m_confirmed = true;
        hide();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmStoreDisp_cmdOK_Click"), e);
    }
}

void fmStoreDisp::cmdCancel_Click()
{
    m_confirmed = false;
    hide();
}

// A hide() from OK or Cancel sends no close event, so only the close box clears the answer here.
void fmStoreDisp::closeEvent(QCloseEvent *e)
{
    // The close box is Cancel.
    m_confirmed = false;
    QDialog::closeEvent(e);
}

} // namespace qv
