// The invoice window's bill-printer reports.

#include "fmQV0214.h"

#include "BillReports.h"
#include "BillRollReports.h"

#include "core/AppError.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "dialogs/frmPickF2.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/PrinterCatalog.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "preview/frmVSPBlank.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

namespace qv {

namespace {

// Sets the wait cursor for as long as the object lives. runBill holds it in a std::optional so it
// can drop the cursor early, before a message box or the preview.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer()
    {
        // Restores only while an override cursor is set, so running after the cursor stack is
        // already empty does nothing.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time for a single set, so copying is forbidden.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

// Wires the bill-printer buttons by their registered control names.
void fmQV0214::connectBillReports()
{
    // cmdNextBatch sits in this table too, although it fills the number boxes instead of printing.
    const std::pair<const char *, void (fmQV0214::*)()> buttons[] = {
        {"cmdPrintTM", &fmQV0214::cmdPrintTM_Click},
        {"cmdPrintTM_S", &fmQV0214::cmdPrintTM_S_Click},
        {"cmdDayListT88", &fmQV0214::cmdDayListT88_Click},
        {"cmdInvNoCheck", &fmQV0214::cmdInvNoCheck_Click},
        {"cmdSumInv", &fmQV0214::cmdSumInv_Click},
        {"cmdNextBatch", &fmQV0214::cmdNextBatch_Click},
        {"cmdInvCheck", &fmQV0214::cmdInvCheck_Click},
        {"cmdPrintTblType", &fmQV0214::cmdPrintTblType_Click},
        {"cmdSumInv2", &fmQV0214::cmdSumInv2_Click},
        {"cmdSumInv3", &fmQV0214::cmdSumInv3_Click},
        {"cmdTM88MonthRpt", &fmQV0214::cmdTM88MonthRpt_Click},
        {"cmdVoidList", &fmQV0214::cmdVoidList_Click},
    };
    // control() gives nullptr for a name that is not filed, and qobject_cast gives nullptr for a
    // control that is not a button. Either way that entry is skipped and nothing is reported.
    for (const auto &[name, slot] : buttons)
        if (auto *b = qobject_cast<QPushButton *>(control(QString::fromLatin1(name))))
            connect(b, &QPushButton::clicked, this, slot);
}

// Every statement of the run, from the checks to the modal preview, happens inside one ActionStart
// on the head-office database.
void fmQV0214::runBill(const QString &proc, const inv::BillFrame &frame,
                       const std::function<void(frmVSPBlank &, const inv::BillStart &)> &draw)
{
    const Database::ActionStart action(inv::hq());
    std::optional<BusyPointer> busy;
    try {
        inv::BillInputs in{txtOpDate->text(), txtDateB->text(), txtDateE->text(), txtInvNoB->text(), txtInvNoE->text()};
        // The frame checks the five boxes and decides whether to stop, which printer to use, and
        // the day or period the body draws.
        const inv::BillStart s = frame.check(in);
        // Input problems take one of two routes: a note on the panel, or a message box whose text
        // is also kept in gADO.gvMsg.
        if (s.stop == inv::BillStart::Stop::StatusPanel) {
            showMsg(s.message);
            return;
        }
        if (s.stop == inv::BillStart::Stop::MessageBox) {
            gADO.gvMsg = s.message;
            Prompt::msgBox(s.message, s.icon);
            return;
        }
        // The hourglass shows only for frames that ask for it.
        if (frame.hourglass)
            busy.emplace();
        // The preview lives on this stack frame. It is only usable because Show(1) does not return
        // until the preview is closed.
        frmVSPBlank w;
        if (s.installed) {
            w.vsp().setDevice(s.printer);
        } else {
            // This report goes on with the preview's own printer, but says so.
            gADO.gvMsg = s.message;
            if (frame.noticeOnPanel) {
                showMsg(s.message);
            } else {
                // The cursor is dropped so the box does not appear under an hourglass. Because it
                // is not set again, the body then draws with the normal cursor.
                busy.reset();
                Prompt::msgBox(s.message, s.icon);
            }
        }
        draw(w, s);
        // The cursor is released before the modal preview, so the user can work in it.
        busy.reset();
        w.Show(1);
    } catch (const std::exception &e) {
        busy.reset();
        ShowError(proc, e);
    }
}

void fmQV0214::cmdPrintTM_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdPrintTM_Click"), inv::BillFrame::daySummary(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                // The body builds daySummary() again instead of receiving the frame that runBill
                // checked.
                inv::DaySummary::draw(w.vsp(), inv::hq(), inv::BillFrame::daySummary(), inv::DaySummaryLayout::full(),
                                      gShop.gsStoreName, s.day);
            });
}

void fmQV0214::cmdPrintTM_S_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdPrintTM_S_Click"), inv::BillFrame::daySummaryShort(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                inv::DaySummary::draw(w.vsp(), inv::hq(), inv::BillFrame::daySummaryShort(),
                                      inv::DaySummaryLayout::brief(), gShop.gsStoreName, s.day);
            });
}

void fmQV0214::cmdDayListT88_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdDayListT88_Click"), inv::BillFrame::dayList(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                w.fvHeader = QStringLiteral("收銀機統一發票明細表");
                w.fvProgID = QStringLiteral("QV0214");
                w.ResetPage(6);
                inv::InvoiceLines::drawDay(w.vsp(), inv::hq(), gShop.gsStoreName, inv::SellerHead::read(), s.day);
            });
}

void fmQV0214::cmdInvNoCheck_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdInvNoCheck_Click"), inv::BillFrame::dupCheck(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                inv::DupCheck::draw(w.vsp(), inv::hq(), gShop.gsStoreName, s.start, s.end);
            });
}

void fmQV0214::cmdSumInv_Click()
{
    // The range is read before the run. The lambda captures it by reference, which only works
    // because runBill calls draw before it returns.
    const QString first = txtInvNoB->text(), last = txtInvNoE->text();
    runBill(QStringLiteral("fmQV0214_cmdSumInv_Click"), inv::BillFrame::rollList(),
            [&](frmVSPBlank &w, const inv::BillStart &) {
                inv::InvoiceLines::drawRoll(w.vsp(), inv::hq(), gShop.gsStoreName,
                                            inv::SellerHead::read(inv::SellerCut::CutThenTrim), first, last);
            });
}

void fmQV0214::Inv3Lmonth()
{
    const QString first = txtInvNoB->text(), last = txtInvNoE->text();
    runBill(QStringLiteral("fmQV0214_Inv3Lmonth"), inv::BillFrame::oldTriplicate(),
            [&](frmVSPBlank &w, const inv::BillStart &) {
                inv::drawOldTriplicate(w.vsp(), inv::hq(), gShop.gsStoreName,
                                       inv::SellerHead::read(inv::SellerCut::CutThenTrim), first, last);
            });
}

// With an empty first-number box, the roll starts from the lowest number of the start date.
// Otherwise the roll after the boxes' range is proposed. Any missing result leaves both boxes as
// they were, with no message.
void fmQV0214::cmdNextBatch_Click()
{
    try {
        std::optional<inv::RollRange> roll;
        if (txtInvNoB->text().isEmpty()) {
            Recordset rs = inv::hq().query(inv::lowestNoSql(inv::storedDay(txtDateB->text())));
            // An empty result set counts the same as an empty lowest number.
            const QString lowest = rs.eof() ? QString() : rs.text(QStringLiteral("MinInvNo"));
            if (lowest.isEmpty())
                return;
            roll = inv::rollFrom(lowest);
            if (!roll)
                return;
        } else {
            roll = inv::nextRoll(txtInvNoB->text(), txtInvNoE->text());
            if (!roll)
                return;
        }
        txtInvNoB->setText(roll->first);
        txtInvNoE->setText(roll->last);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdNextBatch_Click"), e);
    }
}

// This report does not use runBill, because the printer is picked from a list instead of being set
// by a frame.
void fmQV0214::cmdInvCheck_Click()
{
    const Database::ActionStart action(inv::hq());
    bool keepMsg = false;
    // The panel is cleared on every exit except the date-order stop, including a cancelled pick
    // and an exception.
    const auto clear = qScopeGuard([&] {
        if (!keepMsg)
            elaMsg->setCaption(QString());
    });
    try {
        const QString textB = txtDateB->text(), textE = txtDateE->text();
        // Only the two dates are checked, so the blank fields are the day and the number range.
        inv::BillStart s = inv::BillFrame::billCheck().check({QString(), textB, textE, QString(), QString()});
        if (!s.goOn()) {
            // The date-order message stays on the panel.
            keepMsg = true;
            showMsg(s.message);
            return;
        }
        // The bills are read before the printer is asked for, so a failing query never opens the
        // picker.
        const std::vector<inv::BillCheck::Bill> bills =
            inv::BillCheck::readBills(inv::hq(), inv::BillCheck::billSql(textB, textE, s.start, s.end));

        frmPickF2 &pick = frmPickF2::instance();
        // This report draws on the shared preview instance, not on a local one as runBill does.
        frmVSPBlank &w = frmVSPBlank::instance();
        FlexGrid &list = pick.fgCode();
        // Keeps only the first row, then lists each printer as "index<TAB>name".
        list.setRows(1);
        const QStringList printers = PrinterCatalog::names();
        for (int i = 0; i < printers.size(); ++i)
            list.addItem(QString::number(i) + u'\t' + printers[i]);
        if (!pick.PickList(QString(), QStringLiteral("印表機名稱")))
            return;
        // Lets the picker finish closing before the device is switched and the drawing starts.
        QApplication::processEvents();
        w.vsp().setDevice(pick.PickDscp);

        w.fvHeader = QStringLiteral("帳單發票差異檢查表");
        w.fvProgID = QStringLiteral("QV0214(2D)");
        // Progress text goes to the panel as the drawing advances. The scope guard clears it
        // afterwards.
        inv::BillCheck::draw(w.vsp(), inv::hq(), bills, gShop.gsStoreName, textB, textE, [this](const QString &text) {
            elaMsg->setCaption(text);
            QApplication::processEvents();
        });
        w.Show(1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdInvCheck_Click"), e);
    }
}

void fmQV0214::cmdPrintTblType_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdPrintTblType_Click"), inv::BillFrame::tableTypes(),
            [this](frmVSPBlank &w, const inv::BillStart &s) {
                // fgCount's grid is handed to the drawing, together with a callback that keeps the
                // window repainting during a long run.
                inv::TableTypes::draw(w.vsp(), inv::hq(), fgCount->grid(), gShop.gsStoreName, s.day,
                                      [] { QApplication::processEvents(); });
            });
}

void fmQV0214::cmdSumInv2_Click()
{
    const QString first = txtInvNoB->text(), last = txtInvNoE->text();
    runBill(QStringLiteral("fmQV0214_cmdSumInv2_Click"), inv::BillFrame::posSummary(),
            [&](frmVSPBlank &w, const inv::BillStart &) {
                inv::PosSummary::draw(w.vsp(), inv::hq(), gShop.gsStoreName,
                                      inv::SellerHead::read(inv::SellerCut::CutThenTrim), first, last);
            });
}

// When chkInv3Lmonth is ticked, the old form runs with its own frame and checks instead of the
// triplicate frame.
void fmQV0214::cmdSumInv3_Click()
{
    // The old form makes its own checks.
    if (chkInv3Lmonth->isChecked()) {
        Inv3Lmonth();
        return;
    }
    const QString first = txtInvNoB->text(), last = txtInvNoE->text();
    runBill(QStringLiteral("fmQV0214_cmdSumInv3_Click"), inv::BillFrame::triplicate(),
            [&](frmVSPBlank &w, const inv::BillStart &) { inv::Triplicate::draw(w.vsp(), inv::hq(), first, last); });
}

void fmQV0214::cmdTM88MonthRpt_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdTM88MonthRpt_Click"), inv::BillFrame::monthDetail(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                inv::MonthDetail::draw(w.vsp(), inv::hq(), inv::SellerHead::read(), s.start, s.end);
            });
}

void fmQV0214::cmdVoidList_Click()
{
    runBill(QStringLiteral("fmQV0214_cmdVoidList_Click"), inv::BillFrame::voidList(),
            [](frmVSPBlank &w, const inv::BillStart &s) {
                // The void list gets the whole preview, not only its drawing surface, so the
                // preview can save it.
                inv::VoidList::draw(w, inv::hq(), gShop.gsStoreName, s.start, s.end);
            });
}

} // namespace qv
