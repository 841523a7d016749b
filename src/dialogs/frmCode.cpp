/*
 * A shared code picker: ShowPick loads the grid from a statement and, when it holds any record,
 * remembers the one or two target boxes, sets the headings and runs the dialog modally. A click on
 * a row or the list's key handling calls pick, which stores column 0 of the current row in fvCode,
 * writes the row into the target boxes through picklist::putRow and hides the window, ending exec.
 * Form_Load runs once, through ensureLoaded, before any use of the grid. Escape hides without
 * writing anything.
 */
#include "frmCode.h"

#include "DialogKit.h"
#include "PickListKit.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace qv {

frmCode &frmCode::instance() { return dlg::sharedInstance<frmCode>(); }

frmCode::frmCode(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCode"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(4275), dlg::px(5190));
    m_fgCode = picklist::makeCodeList(this, 12, 0, FlexGrid::SelectionByRow);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_fgCode);

    connect(m_fgCode, &FlexGridView::cellClicked, this, [this](int, int) { pick(QStringLiteral("fgCode_Click")); });
    connect(m_fgCode, &FlexGridView::keyDown, this, &frmCode::fgCode_KeyDown);
}

void frmCode::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void frmCode::Form_Load()
{
    // The flag is set first, so a failure in the title or the headings is reported once and not
    // retried on every later use.
    m_loaded = true;
    try {
        setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));
        picklist::setCodeHeads(m_fgCode->grid());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("載入代碼輸入輔助視窗"), e);
    }
}

FlexGrid &frmCode::fgCode()
{
    ensureLoaded();
    return m_fgCode->grid();
}

bool frmCode::ShowPick(const QString &pvSQL, QWidget *ptxt1, QWidget *ptxt2, const QVariant &pvLabel1,
                       const QVariant &pvLabel2)
{
    try {
        // Emptied before loading, so a list closed without a pick leaves no earlier code behind.
        fvCode.clear();
        ensureLoaded();
        FlexGrid &g = m_fgCode->grid();
        // Only row 0, the heading row, is kept before the new records are loaded.
        g.setRows(1);
        FGLoad_NoRedraw(g, pvSQL);
        g.autoSize(0, 1);
        m_sql = pvSQL;
        // With only the heading row left there is no record: nothing is shown, and the target
        // boxes of the previous call are kept.
        if (g.rows() <= 1)
            return false;
        // Held as QPointer, so a target box deleted while the list is up reads as null instead of
        // dangling.
        m_txt1 = ptxt1;
        m_txt2 = ptxt2;
        picklist::setHeads(g, pvLabel1, pvLabel2);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("ShowPick"), e);
        return false;
    }
    // exec blocks until pick or Escape hides the window; true is returned whether or not a row was
    // picked.
    exec();
    return true;
}

bool frmCode::FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount)
{
    return picklist::loadNoRedraw(pFG, pvSQL, pvRecCount);
}

void frmCode::pick(const QString &procName)
{
    try {
        const FlexGrid &g = m_fgCode->grid();
        // Row 0 is the heading, and a negative row means no current row; neither picks anything.
        if (g.row() < 1)
            return;
        fvCode = g.textMatrix(g.row(), 0);
        picklist::putRow(g, m_txt1, m_txt2);
        hide();
    } catch (const std::exception &e) {
        ShowError(procName, e);
    }
}

void frmCode::fgCode_KeyDown(QKeyEvent *e)
{
    picklist::listKeyDown(e, this, [this] { pick(QStringLiteral("fgCode_KeyDown")); });
}

void frmCode::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        hide();   // nothing is written
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmCode::closeEvent(QCloseEvent *e)
{
    m_sql.clear();
    QDialog::closeEvent(e);
}

} // namespace qv
