/*
 * Shared modal picker for a two-column code list. Each pick entry point loads the window on first
 * use, sets m_cancelled, fills or labels the grid and blocks in exec(). Only a click on a data
 * row, or the list's key handler through fgCode_Click, clears m_cancelled and hides the window;
 * the current row's columns 0 and 1 are then read out. 取消, Esc and the close box all leave
 * m_cancelled set, so the caller gets false.
 */
#include "frmPickF2.h"

#include "DialogKit.h"
#include "PickListKit.h"
#include "core/basBaseForms.h"
#include "core/basADOFGLoad.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmPickF2 &frmPickF2::instance() { return dlg::sharedInstance<frmPickF2>(); }

frmPickF2::frmPickF2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPickF2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(4725), dlg::px(6450));

    m_fgCode = picklist::makeCodeList(this, 14.25, 400, FlexGrid::SelectionByRow);

    m_cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setFont(dlg::font(QStringLiteral("細明體"), 12));
    m_cmdCancel->setFixedSize(dlg::px(1020), dlg::px(600));
    m_cmdCancel->setAutoDefault(false);
    EnterPressesFocusedButton(this);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, dlg::px(60));
    v->addWidget(m_fgCode, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(m_cmdCancel);
    h->addStretch(1);
    v->addLayout(h);

    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPickF2::cmdCancel_Click);
    connect(m_fgCode, &FlexGridView::cellClicked, this, [this](int, int) { fgCode_Click(); });
    connect(m_fgCode, &FlexGridView::keyDown, this, &frmPickF2::fgCode_KeyDown);
}

void frmPickF2::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void frmPickF2::Form_Load()
{
    // Set before the work, so a load that throws is reported once and not retried until the close
    // box clears the flag.
    m_loaded = true;
    try {
        setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));
        FlexGrid &g = m_fgCode->grid();
        // The grid is cut to its head row and cleared, then setCodeHeads writes the heads back, so
        // a reload drops any earlier list.
        g.setRows(1);
        picklist::setupListGrid(m_fgCode, 14.25, 400, FlexGrid::SelectionByRow);
        g.clear();
        picklist::setCodeHeads(g);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("載入代碼輸入輔助視窗"), e);
    }
}

FlexGrid &frmPickF2::fgCode()
{
    ensureLoaded();
    return m_fgCode->grid();
}

bool frmPickF2::showAndTake(const QString &procName)
{
    exec();
    try {
        if (m_cancelled)
            return false;
        // A pick comes only from fgCode_Click, which needs row ≥ 1, so the row read here is a data
        // row.
        const FlexGrid &g = m_fgCode->grid();
        PickCode = g.textMatrix(g.row(), 0);
        PickDscp = g.textMatrix(g.row(), 1);
        return true;
    } catch (const std::exception &e) {
        ShowError(procName, e);
        return false;
    }
}

bool frmPickF2::PickList(const QVariant &pvColHead1, const QVariant &pvColHead2)
{
    const QString proc = QStringLiteral("frmPickF2_PickList");
    try {
        // Both results are cleared first so a cancelled or failed pick leaves them empty.
        PickCode.clear();
        PickDscp.clear();
        ensureLoaded();
        dlg::placeBottomRight(this);
        m_cancelled = true;
        FlexGrid &g = m_fgCode->grid();
        // Sizes columns 0 and 1 to the list the caller filled through fgCode().
        g.autoSize(0, 1);
        picklist::setHeads(g, pvColHead1, pvColHead2);
    } catch (const std::exception &e) {
        ShowError(proc, e);
        return false;
    }
    return showAndTake(proc);
}

bool frmPickF2::PickRST(Recordset &pRST, const QVariant &pvColHead1, const QVariant &pvColHead2)
{
    const QString proc = QStringLiteral("fmCode_PickCode");
    try {
        PickCode.clear();
        ensureLoaded();
        dlg::placeBottomRight(this);
        m_cancelled = true;
        FlexGrid &g = m_fgCode->grid();
        FGLoadRST(g, pRST);   // an empty row set leaves the list as it was; the window opens regardless
        picklist::setCodeHeads(g);
        picklist::setHeads(g, pvColHead1, pvColHead2);
        g.autoSize(0, 1);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ShowError(proc, e);
        return false;
    }
    return showAndTake(proc);
}

bool frmPickF2::ShowPick(const QString &pvSQL, QWidget *ptxt1, QWidget *ptxt2, const QVariant &pvLabel1,
                         const QVariant &pvLabel2)
{
    // A QPointer turns into null if its target widget is destroyed while the modal loop runs,
    // instead of dangling.
    QPointer<QWidget> txt1(ptxt1), txt2(ptxt2);
    try {
        m_cancelled = true;
        ensureLoaded();
        FlexGrid &g = m_fgCode->grid();
        FGLoad_NoRedraw(g, pvSQL);
        g.autoSize(0, 1);
        picklist::setHeads(g, pvLabel1, pvLabel2);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("ShowPick"), e);
        return false;
    }
    exec();
    try {
        if (m_cancelled)
            return false;
        picklist::putRow(m_fgCode->grid(), txt1, txt2);
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("ShowPick"), e);
        return false;
    }
}

bool frmPickF2::FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    return picklist::loadNoRedraw(pFG, pvSQL, pvRecCount);
}

void frmPickF2::fgCode_Click()
{
    try {
        // Row 0 is the head row, and a row below 1 means nothing is picked; the window then stays
        // open.
        if (m_fgCode->grid().row() < 1)
            return;
        m_cancelled = false;
        hide();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fgCode_Click"), e);
    }
}

void frmPickF2::fgCode_KeyDown(QKeyEvent *e)
{
    picklist::listKeyDown(e, this, [this] { fgCode_Click(); });
}

// Only hides: m_cancelled is still true from the entry point, so exec() returns as a cancel.
void frmPickF2::cmdCancel_Click() { hide(); }

void frmPickF2::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // 取消 is the cancel button: Esc presses it.
        e->accept();
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmPickF2::closeEvent(QCloseEvent *e)
{
    // hide() sends no close event, so this runs only for real closes such as the close box.
    if (isVisible())
        m_loaded = false;   // the close box unloads; the flag is still set, so nothing is picked
    QDialog::closeEvent(e);
}

} // namespace qv
