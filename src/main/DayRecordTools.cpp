// The day-record pages' tools: the head-office edit mode of fg1 and fgINV with
// the invoice number change, the per-POS, per-department and item look-ups,
// and the grid and card-log exports.
#include "DayRecordPages.h"

#include "DayQueries.h"
#include "DayRecordExport.h"
#include "StoreListPage.h"
#include "fmQV71SQ.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basSOCKET.h"
#include "core/fdQV3.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmSelect.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv {

namespace {

// The classic shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(const QKeyEvent *e)
{
    // Meta also adds 8, so Ctrl+Meta gives 10 and is not taken as Ctrl alone.
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0)
           | (m & Qt::MetaModifier ? 8 : 0);
}

// While a look-up waits: its button hidden, the window disabled, the hourglass.
class BusyWindow {
public:
    // Hides the button so it cannot be pressed again, disables the whole window and shows the wait
    // cursor; processEvents lets these changes paint before the blocking query starts.
    BusyWindow(QWidget *window, QPushButton *button) : m_window(window), m_button(button)
    {
        m_button->setVisible(false);
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    // Runs on every exit from the scope, including after an exception was caught and shown, so the
    // window and button come back either way.
    ~BusyWindow()
    {
        m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
        m_button->setVisible(true);
    }

private:
    QWidget *m_window;
    QPushButton *m_button;
};

} // namespace

// Adds the hidden and visible tools of one page below the page's own widgets; buildPage calls it
// last, after fg1 and fgINV exist.
void DayRecordPages::buildTools(int index, QWidget *widget, QBoxLayout *lay)
{
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    switch (index) {
    case 1: {
        // Unseen: the day of the edit mode, the DAT files and the invoice list.
        txtProcDate = textBox(widget, QStringLiteral("txtProcDate"), QStringLiteral("Text1"));
        txtProcDate->setVisible(false);
        if (QLineEdit *opDate = form().storeList().txtOpDate) {
            txtProcDate->setText(opDate->text());
            // Keeps the processing date equal to the query date on every edit; a direct change of
            // txtProcDate lasts only until the query date changes again.
            connect(opDate, &QLineEdit::textChanged, txtProcDate, &QLineEdit::setText);
        }
        cmdQryByPOS = button(widget, QStringLiteral("cmdQryByPOS"), QStringLiteral("各POS收銀"));
        cmdQryKPType = button(widget, QStringLiteral("cmdQryKPType"), QStringLiteral("部門業績"));
        bar->addWidget(cmdQryByPOS);
        bar->addWidget(cmdQryKPType);
        connect(cmdQryByPOS, &QPushButton::clicked, this, &DayRecordPages::cmdQryByPOS_Click);
        connect(cmdQryKPType, &QPushButton::clicked, this, &DayRecordPages::cmdQryKPType_Click);
        break;
    }
    case 3:
        // The edit mode works on fg1's grid, so fg1 must already exist; the key hook hands keys to
        // fg1_KeyDown and accepts the event only when the key was taken.
        m_editChecks = std::make_unique<HQEditMode>(HQEditMode::Checks, fg1->grid());
        connect(fg1, &FlexGridView::keyDown, this, [this](QKeyEvent *e) {
            if (fg1_KeyDown(e->key(), shiftState(e)))
                e->accept();
        });
        cmdSaveOCheck = button(widget, QStringLiteral("cmdSaveOCheck"), QStringLiteral("存檔"));
        bar->addWidget(cmdSaveOCheck);
        connect(cmdSaveOCheck, &QPushButton::clicked, this, &DayRecordPages::cmdSaveOCheck_Click);
        break;
    case 5:
        cmdSaveMCheck = button(widget, QStringLiteral("cmdSaveMCheck"), QStringLiteral("存檔"));
        // Hidden and left out of the bar, so page 5 shows no export button; the click handler
        // stays connected.
        cmdSaveMCheck->setVisible(false);
        connect(cmdSaveMCheck, &QPushButton::clicked, this, &DayRecordPages::cmdSaveMCheck_Click);
        break;
    case 6:
        m_editInvoices = std::make_unique<HQEditMode>(HQEditMode::Invoices, fgINV->grid());
        connect(fgINV, &FlexGridView::keyDown, this, [this](QKeyEvent *e) {
            if (fgINV_KeyDown(e->key(), shiftState(e)))
                e->accept();
        });
        cmdSaveInv = button(widget, QStringLiteral("cmdSaveInv"), QStringLiteral("存檔"));
        cmdSaveSlip = button(widget, QStringLiteral("cmdSaveSlip"), QStringLiteral("收支檔"));
        cmdSaveSlip->setVisible(false);
        bar->addWidget(cmdSaveInv);
        connect(cmdSaveInv, &QPushButton::clicked, this, &DayRecordPages::cmdSaveInv_Click);
        connect(cmdSaveSlip, &QPushButton::clicked, this, &DayRecordPages::cmdSaveSlip_Click);
        break;
    case 11:
        cmdQryItem = button(widget, QStringLiteral("cmdQryItem"), QStringLiteral("明細查詢"));
        bar->addWidget(cmdQryItem);
        connect(cmdQryItem, &QPushButton::clicked, this, &DayRecordPages::cmdQryItem_Click);
        break;
    case 13:
        cmdSaveVCardLog = button(widget, QStringLiteral("cmdSaveVCardLog"), QStringLiteral("存檔"));
        bar->addWidget(cmdSaveVCardLog);
        connect(cmdSaveVCardLog, &QPushButton::clicked, this, &DayRecordPages::cmdSaveVCardLog_Click);
        break;
    default:
        break;
    }
    // The stretch alone counts as one item, so a bar without any button (page 5, or a page with no
    // tools) is deleted instead of adding empty space.
    if (bar->count() > 1)
        lay->addLayout(bar);
    else
        delete bar;

    if (index == 1) {
        // A reload of the checks or invoice page shows the store's copy again.
        connect(&form(), &fmQV71SQ::pageLoading, this, [this](int page, const QString &, const QString &) {
            if (page == fmQV71SQ::PageChecks && m_editChecks)
                m_editChecks->end();
            if (page == fmQV71SQ::PageInvoice && m_editInvoices)
                m_editInvoices->end();
        });
    }
}

// --- Head-office edit mode ----------------------------------------------------------

bool DayRecordPages::fg1_KeyDown(int keyCode, int shift)
{
    // Only F5 with Ctrl alone (2); Ctrl+Shift gives 3 and is passed on. The key counts as taken
    // even when openEditMode then does nothing.
    if (keyCode != Qt::Key_F5 || shift != 2)
        return false;
    openEditMode(*m_editChecks, QStringLiteral("fmQV71SQ_fg1_KeyDown"));
    return true;
}

bool DayRecordPages::fgINV_KeyDown(int keyCode, int shift)
{
    if (keyCode != Qt::Key_F5 || shift != 2)
        return false;
    openEditMode(*m_editInvoices, QStringLiteral("fmQV71SQ_fgINV_KeyDown"));
    return true;
}

void DayRecordPages::openEditMode(HQEditMode &mode, const QString &procName)
{
    // With the administrator lock closed the key does nothing visible.
    if (!form().adminOpen())
        return;
    try {
        const QDateTime day = InputDate(txtProcDate->text());
        // The program's own business day when it parses, otherwise the computer's date.
        QDate today = ToDate(gBase.gsToday).date();
        if (!today.isValid())
            today = Clock::today();
        // Only the current day is refused; any other day opens.
        if (day.isValid() && day.date() == today) {
            gADO.gvMsg = QStringLiteral("當日資料無法修訂");
            DispElaMsg(form().elaMsg(), gADO.gvMsg);
            return;
        }
        // An unreadable processing date reaches open as an invalid date, which binds Null instead
        // of a day.
        mode.open(day.date());
    } catch (const std::exception &e) {
        ShowError(procName, e);
    }
}

void DayRecordPages::cmdUpdateInvNo_Click()
{
    try {
        FlexGrid &g = fgINV->grid();
        // Row 0 is the heading, so a row below 1 means nothing is selected.
        if (g.row() < 1) {
            DispElaMsg(form().elaMsg(), QStringLiteral("請先點選要修改的發票.."));
            return;
        }
        // The store's layout carries the store's serial number: never a head-office key.
        if (!m_editInvoices->active()) {
            DispElaMsg(form().elaMsg(), QStringLiteral("發票號碼只能在總部修訂模式(Ctrl+F5)下修改.."));
            return;
        }
        QString newNo;
        // A cancelled input box ends here without a message.
        if (!frmANumKey::instance().ShowInput(newNo))
            return;
        // changeInvNo also checks for exactly 10 characters and for a numeric RNo; a row without
        // one comes back as NoRow.
        switch (m_editInvoices->changeInvNo(g.row(), newNo)) {
        case HQEditMode::InvNoResult::WrongLength:
            DispElaMsg(form().elaMsg(), QStringLiteral("發票號碼必需是10碼"));
            break;
        case HQEditMode::InvNoResult::NoRow:
        case HQEditMode::InvNoResult::NotInvoices:
            DispElaMsg(form().elaMsg(), QStringLiteral("請先點選要修改的發票.."));
            break;
        case HQEditMode::InvNoResult::Changed:
        case HQEditMode::InvNoResult::NotChanged:
        case HQEditMode::InvNoResult::Failed: // said, with whether it was stored
            break;
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdUpdateInvNo_Click"), e);
    }
}

// --- Look-ups ---------------------------------------------------------------------------

void DayRecordPages::appendMsg(const QString &block)
{
    // The text box keeps one line break per line.
    QString text = txtMsg->toPlainText() + QStringLiteral("\r\n") + block;
    // Example: "a" plus the block "b\r\nc" becomes "a\nb\nc", the joint and the block's own breaks
    // alike.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtMsg->setPlainText(text);
}

void DayRecordPages::cmdQryByPOS_Click()
{
    // Declared outside the try, so the window stays disabled while an error is shown and is
    // restored afterwards.
    BusyWindow busy(&form(), cmdQryByPOS);
    try {
        FlexGrid &tmp = form().fgTmp();
        // No reply must not show the rows of an earlier query.
        tmp.setRows(0);
        // The block is built from whatever tmp holds, so with no reply it is built from an empty
        // grid.
        SelectData(form().fvAPID, DayQueries::posCashSql(), tmp, form().link(), 0);
        gADO.gvMsg = QStringLiteral("查詢各POS收銀金額...");
        DispElaMsg(form().elaMsg(), gADO.gvMsg);
        appendMsg(DayQueries::posCashBlock(tmp));
        // Cleared only once the block is appended; after an exception the last status text stays.
        form().elaMsg()->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("cmdQryByPOS_Click"), e);
    }
}

void DayRecordPages::cmdQryKPType_Click()
{
    // Hidden and the wait message shown before BusyWindow, which hides the button again and shows
    // it on exit.
    cmdQryKPType->setVisible(false);
    DispElaMsg(form().elaMsg(), QStringLiteral("查詢代碼..."));
    BusyWindow busy(&form(), cmdQryKPType);
    try {
        // Two result sets are needed at once: the department codes in fgTmp and the sales in
        // m_fgTmpBatch, so the second query cannot reuse fgTmp. Both are emptied first so a
        // missing reply yields no stale rows.
        FlexGrid &codes = form().fgTmp();
        codes.setRows(0);
        SelectData(form().fvAPID, DayQueries::departmentListSql(), codes, form().link(), 0);
        DispElaMsg(form().elaMsg(), QStringLiteral("查詢部門銷售中..."));
        m_fgTmpBatch.setRows(0);
        SelectData(form().fvAPID, DayQueries::departmentSalesSql(), m_fgTmpBatch, form().link(), 0);
        appendMsg(DayQueries::departmentBlock(codes, m_fgTmpBatch, gShop.gvCustVariant));
        form().elaMsg()->setCaption(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("cmdQryKPType_Click"), e);
    }
}

void DayRecordPages::cmdQryItem_Click()
{
    try {
        const FlexGrid &items = fgS1List->grid();
        const int r = items.row();
        // No selected data row (the heading or out of range) means no look-up.
        if (r < 1 || r >= items.rows())
            return;
        // The statement takes the query date field directly and the selected row's category and
        // item cells.
        const QString sql = DayQueries::itemLinesSql(form().storeList().txtOpDate->text(), items.textMatrix(r, 0),
                                                     items.textMatrix(r, 1));
        // A local window shown modally and destroyed when the handler returns.
        frmSelect win(&form());
        FlexGrid &g = win.fgCode(); // loads the window first, so its caption is ours
        win.setWindowTitle(QStringLiteral("單品明細查詢"));
        win.setWindowState(Qt::WindowMaximized);
        // Reset to the heading row before the header format is set and the rows are filled.
        g.setRows(1);
        g.setFormatString(DayQueries::itemLinesHeader());
        SelectData(form().fvAPID, sql, g, form().link(), 0, QStringLiteral("00"));
        g.autoSize(0, g.cols() - 1);
        // A view only: the OK button is hidden.
        win.cmdOK()->setVisible(false);
        win.showModal();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("cmdQryItem_Click"), e);
    }
}

// --- Exports -------------------------------------------------------------------------------

void DayRecordPages::saveGridExport(const FlexGrid &grid, const QString &file, const QString &message, const QString &procName)
{
    // Errors are shown under the caller's procedure name, and the success message appears only
    // when the file was written.
    try {
        DayRecordExport::saveGridFile(grid, file);
        gADO.gvMsg = message;
        DispElaMsg(form().elaMsg(), gADO.gvMsg);
    } catch (const std::exception &e) {
        ShowError(procName, e);
    }
}

void DayRecordPages::cmdSaveOCheck_Click()
{
    // Named by the computer's date, not the query date, so exports of different query days on the
    // same day go to the same file name.
    const QString file = DayRecordExport::checksFile(Clock::today());
    saveGridExport(fg1->grid(), file, QStringLiteral("存入") + file + QStringLiteral(" - EXCEL資料檔"),
                   QStringLiteral("fmQV71SQ_cmdSaveOCheck_Click"));
}

void DayRecordPages::cmdSaveInv_Click()
{
    // Named like the checks file, by the computer's date.
    const QString file = DayRecordExport::invoicesFile(Clock::today());
    saveGridExport(fgINV->grid(), file, QStringLiteral("存入") + file + QStringLiteral(" - EXCEL資料檔"),
                   QStringLiteral("fmQV71SQ_cmdSaveInv_Click"));
}

void DayRecordPages::cmdSaveMCheck_Click()
{
    const QString proc = QStringLiteral("fmQV71SQ_cmdSaveMCheck_Click");
    const QDateTime day = InputDate(txtProcDate->text());
    // The date names the file: anything but a date could point anywhere.
    if (!day.isValid()) {
        ShowError(proc, AppError(errTypeMismatch, QStringLiteral("Type mismatch: ") + txtProcDate->text()));
        return;
    }
    try {
        // The yyyyMM part of the processing day goes into the message; monthFile builds the path
        // from the same day and creates the DAT folder, which may throw into the outer try.
        const QString month = day.date().toString(QStringLiteral("yyyyMM"));
        saveGridExport(fg3->grid(), DayRecordExport::monthFile(day.date()),
                       QStringLiteral("存入DAT目錄下") + QStringLiteral("日結記錄檔_") + month + QStringLiteral(".csv - EXCEL資料檔"),
                       proc);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

void DayRecordPages::cmdSaveSlip_Click()
{
    const QString proc = QStringLiteral("fmQV71SQ_cmdSaveSlip_Click");
    const QDateTime day = InputDate(txtProcDate->text());
    if (!day.isValid()) {
        ShowError(proc, AppError(errTypeMismatch, QStringLiteral("Type mismatch: ") + txtProcDate->text()));
        return;
    }
    try {
        // The income/expense export writes the invoice grid fgINV under the processing day's file
        // name.
        const QString date = day.date().toString(QStringLiteral("yyyyMMdd"));
        saveGridExport(fgINV->grid(), DayRecordExport::slipFile(day.date()),
                       QStringLiteral("存入DAT目錄下") + QStringLiteral("收支檔_") + date + QStringLiteral(".csv - EXCEL資料檔"),
                       proc);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

void DayRecordPages::cmdSaveVCardLog_Click()
{
    const FlexGrid &g = fgVCardLog->grid();
    // A grid with only its heading row has nothing to save.
    if (g.rows() <= 1)
        return;
    try {
        // The card log takes the query date, not the processing date, for its suggested file name.
        const QDateTime day = InputDate(form().storeList().txtOpDate->text());
        if (!day.isValid())
            throw AppError(errTypeMismatch, QStringLiteral("Type mismatch: ") + form().storeList().txtOpDate->text());
        // The suggested name lies in the program folder; the user may pick any path.
        const QString path = Prompt::saveFileName(QString(), ProgramInfo::folder() + u'/' + DayRecordExport::cardLogName(day.date()),
                                                  QStringLiteral("ICLog檔(*.csv) (ICLog*.csv);;所有檔案(*) (*)"));
        // An empty path means the dialog was cancelled.
        if (path.isEmpty())
            return;
        // Appends or rewrites according to chkAppend at the moment of saving.
        DayRecordExport::writeCardLog(g, path, chkAppend->isChecked());
        DispElaMsg(form().elaMsg(), QStringLiteral("存檔完成:") + path);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_cmdSaveVCardLog_Click"), e);
    }
}

} // namespace qv
