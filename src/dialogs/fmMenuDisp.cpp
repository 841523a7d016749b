/*
 * Runs one modal window over a list of menu types and items read from MENUTYPE and MENUITEM on
 * gADO.gcnHQ, in one of three modes held in m_tag: pick one item, pick one type, or mark many
 * items. Each Select method resets m_pickFlag and m_confirmed, fills the list and calls exec. The
 * click and button handlers set those two fields, copy the chosen row through takeItemRow into the
 * public fields and hide the window, and the Select method decides its result from them once exec
 * returns. Form_Load runs lazily through ensureLoaded, and unload clears it so SelectType's next
 * use loads again.
 */
#include "fmMenuDisp.h"

#include "DialogKit.h"
#include "PickListKit.h"
#include "core/basBaseForms.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"
#include "platform/StatusPanel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {
namespace {

const QString kTypeRow = QStringLiteral("X");
const QString kItemRow = QStringLiteral("I");
// Mode names stored in m_tag; fgList_Click and cmdOK_Click compare against them to decide what a
// click or OK does.
const QString kOneItem = QStringLiteral("SelectOneItem");
const QString kType = QStringLiteral("SelectType");
const QString kItems = QStringLiteral("SelectItem");
// Item rows carry TypeNo, ItemNo, ItemName, KPtype, Remark, ItemCode, ImgFile.
constexpr int kItemCols = 7;

// Shared by the item tree and the flat type list, so both show types in TypeNo order with the same
// three fields.
QString typeStatement()
{
    return QStringLiteral("SELECT TypeNo, TypeName, Remark ") + QStringLiteral(" From MENUTYPE ")
         + QStringLiteral("   ORDER BY TypeNo");
}

} // namespace

fmMenuDisp &fmMenuDisp::instance() { return dlg::sharedInstance<fmMenuDisp>(); }

fmMenuDisp::fmMenuDisp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMenuDisp"));
    setWindowTitle(QStringLiteral("Menu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(6600), dlg::px(8400));

    m_tabPage = new QWidget(this);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_elaPage = new QWidget(m_tabPage);
    m_elaPage->setObjectName(QStringLiteral("elaPage"));
    // Clicks on the list reach fgList_Click through makeTreeList's handler.
    m_fgList = picklist::makeTreeList(m_elaPage, this, [this] { fgList_Click(); });
    auto *tv = new QVBoxLayout(m_tabPage);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->addWidget(m_elaPage);

    m_elaSBar = new QWidget(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaMsg = new ElasticPanel(m_elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_cmdAll = new QPushButton(QStringLiteral("全選"), m_elaSBar);
    m_cmdAll->setObjectName(QStringLiteral("cmdAll"));
    // 全選 stays hidden until showItems shows it for SelectItem, and SelectItem hides it again
    // afterwards.
    m_cmdAll->hide();
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSBar);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The & makes X the keyboard mnemonic of this button.
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), m_elaSBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (auto *b : {m_cmdAll, m_cmdOK, m_cmdCancel})
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
    auto *sb = new QHBoxLayout(m_elaSBar);
    sb->addWidget(m_elaMsg, 1);
    sb->addWidget(m_cmdAll);
    sb->addWidget(m_cmdOK);
    sb->addWidget(m_cmdCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(m_tabPage, 1);
    v->addWidget(m_elaSBar);

    connect(m_cmdOK, &QPushButton::clicked, this, &fmMenuDisp::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &fmMenuDisp::cmdCancel_Click);
    connect(m_cmdAll, &QPushButton::clicked, this, &fmMenuDisp::cmdAll_Click);
}

void fmMenuDisp::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void fmMenuDisp::Form_Load()
{
    // m_loaded is set before the try, so a failing setup is reported once and not retried by the
    // next ensureLoaded.
    m_loaded = true;
    try {
        FlexGrid &g = m_fgList->grid();
        // Only the heading row is left and the heading format applied; rows come later from
        // ItemDisp or SelectType.
        g.setRows(1);
        g.setFixedRows(1);
        g.setFormatString(headerFormat());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMenuDisp_Form_Load"), e);
    }
}

void fmMenuDisp::unload()
{
    // Clearing m_loaded makes the next ensureLoaded run Form_Load again, and the rows drop to the
    // heading row so no old list shows.
    m_loaded = false;
    m_fgList->grid().setRows(1);
}

// The window is loaded first, so callers can reach the grid before any Select method has run.
FlexGrid &fmMenuDisp::fgList()
{
    ensureLoaded();
    return m_fgList->grid();
}

bool fmMenuDisp::isTypeNode(int r) const
{
    const FlexGrid &g = m_fgList->grid();
    // A row counts as a type node when the grid marks it as a subtotal or its row data is the X
    // marker.
    return g.isSubtotal(r) || g.rowData(r).toString() == kTypeRow;
}

QList<int> fmMenuDisp::markedRows() const
{
    QList<int> out;
    const FlexGrid &g = m_fgList->grid();
    // Row 0 is the heading, so the scan starts at 1; type nodes are left out even when selected.
    for (int r = 1; r < g.rows(); ++r)
        if (g.isSelected(r) && !isTypeNode(r))
            out << r;
    return out;
}

void fmMenuDisp::ItemDisp()
{
    FlexGrid &g = m_fgList->grid();
    try {
        g.setRows(1);
        // The format string is applied before setCols(7); columns 4 to 6 (Remark, ItemCode,
        // ImgFile) are then hidden but still read by takeItemRow.
        g.setFormatString(headerFormat());
        g.setCols(kItemCols);
        for (int c = 4; c < kItemCols; ++c)
            g.setColHidden(c, true);
        // Drawing is off while rows are added; it is switched back on at the end on both the
        // normal and the failure path.
        g.setRedraw(false);
        // The types are read to their end before the items are asked for: a
        // server connection streams one result at a time.
        QList<QStringList> types;
        {
            Recordset rs = gADO.gcnHQ.query(typeStatement());
            while (!rs.eof()) {
                types << QStringList{rs.text(QStringLiteral("TypeNo")), rs.text(QStringLiteral("TypeName")),
                                     rs.text(QStringLiteral("Remark"))};
                rs.moveNext();
            }
        }
        for (const QStringList &type : types) {
            const QString &typeNo = type[0];
            // A type row holds TypeNo, TypeName and Remark in columns 0 to 2, becomes the last
            // row, and is made a subtotal node tagged X so clicks and isTypeNode treat it as a
            // node.
            g.addItem(type.join(QLatin1Char('\t')));
            const int node = g.rows() - 1;
            g.setIsSubtotal(node, true);
            g.setRowData(node, kTypeRow);
            // Each type's items come from a query of their own; the type number goes into the
            // WHERE clause through Val, formatted with up to 15 significant digits rather than
            // quoted.
            Recordset items = gADO.gcnHQ.query(
                QStringLiteral("SELECT ItemNo, ItemName, ") + QStringLiteral("    ItemCode, KPtype , ImgFile, Remark")
                + QStringLiteral("  From MENUITEM") + QStringLiteral("  WHERE TypeNo = ") + QString::number(Val(typeNo), 'g', 15)
                + QStringLiteral("    ORDER BY ItemNo"));
            while (!items.eof()) {
                // Column 0 repeats the type number, so an item row carries its type into TypeNo
                // through takeItemRow.
                const QStringList cells{typeNo,
                                        items.text(QStringLiteral("ItemNo")),
                                        items.text(QStringLiteral("ItemName")),
                                        items.text(QStringLiteral("KPtype")),
                                        items.text(QStringLiteral("Remark")),
                                        items.text(QStringLiteral("ItemCode")),
                                        items.text(QStringLiteral("ImgFile"))};
                g.addItem(cells.join(QLatin1Char('\t')) + QLatin1Char('\t'));
                g.setRowData(g.rows() - 1, kItemRow);
                items.moveNext();
            }
        }
    } catch (const std::exception &e) {
        // The tree stays as far as it was built; the window still opens.
        g.setRedraw(true);
        ShowError(QStringLiteral("ItemDisp"), e);
    }
    // These steps run after the catch as well, so a tree cut short by a failure is still outlined,
    // sized and drawn.
    g.outline(0);
    g.setRow(-1);
    // Every column from 0 to the last is sized to its contents.
    g.autoSize(0, g.cols() - 1);
    g.setRedraw(true);
}

bool fmMenuDisp::showItems(const QString &tag, bool withAll)
{
    ensureLoaded();
    // State from an earlier use is cleared first, so a pick or confirmation from a previous call
    // never carries over.
    m_tag = tag;
    m_pickFlag.clear();
    m_confirmed = false;
    m_cmdAll->setVisible(withAll);
    ItemDisp();
    m_cmdOK->setFocus();   // no current row until the operator chooses one
    exec();
    // Both a confirming action and a pick are needed: OK in the multi-mark mode confirms without
    // setting the flag, so OK with no click or 全選 returns false.
    return m_confirmed && m_pickFlag == QLatin1String("Y");
}

bool fmMenuDisp::SelectOneItem()
{
    // Any exception from the window is reported under SelectOneItem and gives false.
    try {
        return showItems(kOneItem, false);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SelectOneItem"), e);
        return false;
    }
}

bool fmMenuDisp::SelectType(QString &pvTypeNo, QString &pvTypeName)
{
    bool result = false;
    try {
        ensureLoaded();
        m_cmdAll->hide();
        // The type list is flat: three columns and no nodes, rows added straight from
        // typeStatement.
        FlexGrid &g = m_fgList->grid();
        g.setRows(1);
        g.setCols(3);
        m_pickedTypeNo.clear();
        m_pickedTypeName.clear();
        m_pickFlag.clear();
        m_confirmed = false;
        Recordset types = gADO.gcnHQ.query(typeStatement());
        while (!types.eof()) {
            g.addItem(types.text(QStringLiteral("TypeNo")) + QLatin1Char('\t') + types.text(QStringLiteral("TypeName"))
                      + QLatin1Char('\t') + types.text(QStringLiteral("Remark")));
            types.moveNext();
        }
        // No current row, and column widths fitted to the types, before the window opens.
        g.setRow(-1);
        g.autoSize(0, g.cols() - 1);
        m_tag = kType;
        m_cmdOK->setFocus();
        exec();
        // Only a type actually picked counts: OK on the list without a row gives false.
        if (m_confirmed && m_pickFlag == QLatin1String("Y")) {
            pvTypeNo = m_pickedTypeNo;
            pvTypeName = m_pickedTypeName;
            result = true;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SelectType"), e);
        result = false;
    }
    // Runs on every path, including after an exception, so the next use starts with Form_Load
    // again.
    unload();
    return result;
}

bool fmMenuDisp::SelectItem()
{
    bool result = false;
    try {
        // Beyond the pick flag, at least one item row must still be marked; markedRows skips type
        // nodes.
        result = showItems(kItems, true) && !markedRows().isEmpty();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SelectItem"), e);
        result = false;
    }
    // 全選 is hidden again even after an exception, so the other modes do not show it.
    m_cmdAll->hide();
    return result;
}

void fmMenuDisp::takeItemRow(int r)
{
    const FlexGrid &g = m_fgList->grid();
    // Columns 0 and 2 are taken in every mode; in the type mode the other public fields are left
    // as they were.
    TypeNo = g.textMatrix(r, 0);
    ItemName = g.textMatrix(r, 2);
    if (m_tag == kType)
        return;
    // The item rows carry the item's other fields; the public values follow the row.
    ItemNo = g.textMatrix(r, 1);
    KPtype = g.textMatrix(r, 3);
    Remark = g.textMatrix(r, 4);
    ItemCode = g.textMatrix(r, 5);
    ImgFile = g.textMatrix(r, 6);
}

void fmMenuDisp::fgList_Click()
{
    try {
        FlexGrid &g = m_fgList->grid();
        // The click works on the grid's current row; the heading row and no row are ignored.
        const int r = g.row();
        if (r < 1)
            return;
        if (g.isSubtotal(r)) {
            // A type node is toggled as a node and picks nothing.
            g.toggleNode(r);
            return;
        }
        // One-item mode: the row fills the public fields and the window closes with a confirmed
        // pick.
        if (m_tag == kOneItem) {
            takeItemRow(r);
            m_pickFlag = QStringLiteral("Y");
            m_confirmed = true;
            hide();
        } else if (m_tag == kType) {
            m_pickedTypeNo = g.textMatrix(r, 0);
            m_pickedTypeName = g.textMatrix(r, 1);
            m_pickFlag = QStringLiteral("Y");
            m_confirmed = true;
            hide();
        } else if (m_tag == kItems) {
            takeItemRow(r);
            picklist::paintMark(g, r, !g.isSelected(r), picklist::markedColor());
            m_pickFlag = QStringLiteral("Y");
        } else {
            // Any other mode closes without a pick, so the Select method returns false.
            hide();
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMenuDisp_fgList_Click"), e);
    }
}

void fmMenuDisp::cmdOK_Click()
{
    try {
        FlexGrid &g = m_fgList->grid();
        const int r = g.row();
        // An item row lies inside the grid, past the heading, and is not a type node.
        const bool onItem = r >= 1 && r < g.rows() && !isTypeNode(r);
        if (m_tag == kItems) {
            // OK confirms the marks; without any mark the method gives false.
            if (onItem)
                takeItemRow(r);
            m_confirmed = true;
            hide();
            return;
        }
        // In the single-pick modes, OK on the heading, a type node or no row does nothing and the
        // window stays open.
        if (!onItem)
            return;
        takeItemRow(r);
        if (m_tag == kType) {
            m_pickedTypeNo = g.textMatrix(r, 0);
            m_pickedTypeName = g.textMatrix(r, 1);
        }
        // OK on a row is a pick of that row.
        m_pickFlag = QStringLiteral("Y");
        m_confirmed = true;
        hide();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMenuDisp_cmdOK_Click"), e);
    }
}

void fmMenuDisp::cmdCancel_Click()
{
    // Only confirmation is cleared; with it false every Select method returns false whatever the
    // pick flag holds.
    m_confirmed = false;
    hide();
}

void fmMenuDisp::cmdAll_Click()
{
    try {
        FlexGrid &g = m_fgList->grid();
        // Every row but the heading and the type nodes is marked, without painting, and the window
        // closes as a confirmed pick.
        for (int r = 1; r < g.rows(); ++r)
            if (!isTypeNode(r))
                g.setIsSelected(r, true);
        m_pickFlag = QStringLiteral("Y");
        m_confirmed = true;
        hide();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMenuDisp_cmdAll_Click"), e);
    }
}

void fmMenuDisp::closeEvent(QCloseEvent *e)
{
    // The close box is Cancel.
    m_confirmed = false;
    QDialog::closeEvent(e);
}

} // namespace qv
