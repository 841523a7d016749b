// The bills of the receipt window on the bill fixture (db/demo_bills.sql), on
// SQLite and PostgreSQL: page dumps against golden dumps, the dispatcher's
// choice of variant, the statements a bill runs, and its ways out.
#include "ReceiptFixture.h"

#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "receipt/ReceiptKit.h"
#include "receipt/bill/BillSql.h"
#include "support/DialogDriver.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"

#include <QImage>
#include <QRegularExpression>
#include <QTimer>

using namespace qv;
using qvtest::ReceiptTest;

// Test fixture run once per database backend through the instantiation at the end; it adds one
// helper that compares the single captured print dump with a named golden dump in the receipt set.
class Bill : public qvtest::PageBillTest {
protected:
    // Asserts that exactly one document reached the print sink before comparing, so a bill that
    // printed twice or not at all fails here, with the golden name in the message, instead of
    // being compared against the wrong dump.
    void pageGolden(const QString &name)
    {
        ASSERT_EQ(printed.size(), 1) << name.toStdString();
        qv::test::expectGolden(QStringLiteral("receipt"), name, printed.first());
    }
};

// --- the preview argument ---------------------------------------------------------------------

// The page bills, the invoice bills, the classic bill and the slips read their
// preview argument through one function.
TEST(BillPieces, PreviewArgumentReadsTrueInItsThreeForms)
{
    // Only a bool true, the string true in any letter case and the integer -1 read as a preview
    // request; 1, "Y", 0, false and a null QVariant all read as no preview.
    struct Case {
        QVariant arg;
        bool preview;
    } cases[] = {
        {QVariant(true), true},     {QVariant(false), false},   {QVariant(QStringLiteral("True")), true},
        {QVariant(QStringLiteral("TRUE")), true}, {QVariant(QStringLiteral("Y")), false}, {QVariant(-1), true},
        {QVariant(1), false},       {QVariant(0), false},       {QVariant(), false},
    };
    for (const Case &c : cases) {
        // Labels each failure with the argument's text; the null QVariant shows as an empty trace.
        SCOPED_TRACE(c.arg.toString().toStdString());
        EXPECT_EQ(previewAsked(c.arg), c.preview);
    }
}

// --- page bill golden dumps ------------------------------------------------------------------

struct BillCase {
    // Name of the golden dump, also used to name the case's own registry file so no registry key
    // carries over from an earlier case.
    const char *golden;
    const char *checkNo;
    QStringList params;   // xxPARAM key=value
    QStringList registry; // QV3/KP key=value (WS/key=value for section WS)
    // Runs after resetShopOptions and after the parameters and registry keys are written, so it
    // can override any shop global for this case alone.
    std::function<void()> shop;
    // Passed unchanged as the change and reprint arguments of PrintCheckS1; a case that leaves
    // them as {} passes invalid QVariants.
    QVariant change, reprint;
    bool logo = false; // the window loads a logo picture
};

// Each case rebuilds every setting from nothing (window unloaded, xxPARAM emptied, a fresh
// registry file, shop options reset), prints one bill without preview and compares the page dump
// with its golden.
TEST_P(Bill, PageBillsMatchTheirGoldenDumps)
{
    // The three skip cases share a bill and registry key and differ only in the PrintCheckSkip
    // letter, lower-case y among them, so their goldens isolate what that one value changes.
    const BillCase cases[] = {
        {"bill_s1_settled", "261130-9001",
         {"PrintCheckLogo=Y", "PrintCheckCustName=Y", "PrintCheckInvHead=Y", "InvHead0=統一編號 12345678",
          "InvHead1=abc food co.", "InvHead3=台北市信義區", "PrintCheckNTAmt=Y", "PrintCheckChange=Y",
          "PrintCheckEnterTime=Y", "SlipRemark2=請保留收據", "SlipRemark3=謝謝"},
         {"chkCheckInvNo=Y", "chkPrintVIPName=Y", "chkCheckPrintHRemark=Y", "WS/chkCountItem=Y"},
         [] {
             gShop.gvPointRate = "1";
             gShop.gsVCardSystem = "V1";
             gShop.gvUseCardType = "Y";
         },
         QStringLiteral("找零: 150元"), QStringLiteral("(補印)"), true},
        {"bill_s1_summed", "261130-9001",
         {"PrintCheckLogo=L", "PrintCheckNoTime=Y", "PrintCheckChange=Y", "SlipRemark1=歡迎訂位"},
         {"chkCheckPrintRemark=Y", "chkCheckFreeRemark=Y", "chkPrintSalesTotal=Y"},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵:");
             gShop.gvVCardType = "4";
         },
         {}, {}, true},
        {"bill_s1_nodetail", "261130-9001", {"PrintCheckNoFreeAmt=Y", "PrintCheckFontSize=11"},
         {"chkNoDeductDetail=y", "chkNoDiscountNote=Y"},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvCustVariant = "Dulsa";
             gShop.gvSeqNoMode = "Y";
         },
         {}, {}},
        {"bill_s1_open_zeb", "2611309002", {}, {"chkNoSeqNo=Y"}, [] { gShop.gvCustVariant = "ZEB"; }, {}, {}},
        {"bill_s1_skip_Y", "2611309002", {"PrintCheckSkip=y"}, {"WS/chkCountItem=Y"}, [] {}, {}, {}},
        {"bill_s1_skip_S", "2611309002", {"PrintCheckSkip=S"}, {"WS/chkCountItem=Y"}, [] {}, {}, {}},
        {"bill_s1_skip_F", "2611309002", {"PrintCheckSkip=F"}, {"WS/chkCountItem=Y"}, [] {}, {}, {}},
        {"bill_s1_vouchers", "261130-9004", {"PrintCheckNoCheckNo=Y"}, {"chkNoServType=N"},
         [] {
             gShop.gvCustVariant = "GUX";
             gShop.gvVCardType = "R";
             gShop.gsVCardSystem = "V1";
         },
         {}, {}},
        {"bill_s1_7j40", "261130-9001", {"PrintCheckNoTblName=Y", "PrintCheckCustName=N"}, {"chkNoServType=Y"},
         [] { gShop.gvCustVariant = "7J40"; }, {}, {}},
    };
    // The logo is drawn as a 40x20 solid picture in the test directory; only cases with logo set
    // point gsPrintCheckLogo at it, the rest get an empty path.
    const QString logo = dir->file(QStringLiteral("logo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    // Stops the whole test if the picture cannot be written, since the logo cases would then print
    // without it and fail against their goldens for an unrelated reason.
    ASSERT_TRUE(picture.save(logo));
    for (const BillCase &c : cases) {
        SCOPED_TRACE(c.golden);
        // The window reads its settings when it loads, so it is unloaded before this case writes
        // its own.
        unloadWindow();
        gBase.gsPrintCheckLogo = c.logo ? logo : QString();
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1.ini").arg(c.golden)));
        resetShopOptions();
        gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        // Splits at the first '=' only: section(1) keeps the rest, so a value may contain '=' and
        // "InvHead0=" yields an empty value.
        for (const QString &p : c.params)
            param(p.section('=', 0, 0), p.section('=', 1));
        for (const QString &r : c.registry) {
            const QString key = r.section('=', 0, 0);
            // A "WS/" prefix routes the key to section WS with the prefix stripped:
            // "WS/chkCountItem=Y" becomes key chkCountItem, value Y, section WS.
            if (key.startsWith(QLatin1String("WS/")))
                reg(key.mid(3), r.section('=', 1), QStringLiteral("WS"));
            else
                reg(key, r.section('=', 1));
        }
        c.shop();
        // Cleared right before the call so pageGolden counts only this bill's document.
        printed.clear();
        ASSERT_TRUE(win().PrintCheckS1(kPrinter, c.checkNo, false, c.change, c.reprint).toBool());
        pageGolden(QString::fromLatin1(c.golden));
        // Every dump must open with the "TM Bill" line, whatever the case's settings.
        EXPECT_TRUE(printed.value(0).startsWith(QStringLiteral("TM Bill\n")));
    }
    // Clears the logo path so it does not stay set after this test.
    gBase.gsPrintCheckLogo.clear();
    // No case of the table may raise a prompt message.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Every case prints the same bill; only the head is searched, cut just before the first 品名. If
// that text were missing, indexOf gives -1 and left(-1) returns the whole dump.
TEST_P(Bill, PageBillHeadVariants)
{
    struct Case {
        const char *why;
        QStringList params, registry;
        // Assigned on every case, empty where the case does not care, so no value is left over
        // from the case before.
        QString cust, seqMode, custName;
        QStringList present, absent; // texts of the dump
    } cases[] = {
        {"no table name, company name", {"PrintCheckNoTblName=Y", "PrintCheckCustName=Y"}, {}, "", "", "測試餐廳",
         {"\"測試餐廳\""}, {"A12"}},
        {"company name, table name without sequence", {"PrintCheckCustName=Y"}, {"chkNoSeqNo=Y"}, "", "Y", "測試餐廳",
         {"\"測試餐廳:A12\""}, {}},
        {"company name, sequence mode", {"PrintCheckCustName=Y"}, {}, "", "Y", "測試餐廳", {"\"測試餐廳:A12-C03\""}, {}},
        {"sequence mode P shortens the bill number", {}, {}, "", "P", "", {"\"單號:261130-C001 (信用卡+現金)\""}, {}},
        {"invoice head without lines 1 and 2 drops line 3",
         {"PrintCheckInvHead=Y", "InvHead0=", "InvHead3=台北"}, {}, "", "", "", {"TEXT 90,1138 3600x264 \"單號:"}, {"台北"}}, // an empty line 0 still takes its line
        {"member contact of one company", {}, {"chkPrintVIPName=Y"}, "", "", "Torvik",
         {"客數:4 (VIP: V9001 王大明)", "02-2222-3333.台北市信義路1號"}, {}},
        {"order remark of one customer code", {}, {}, "ROQ", "", "", {"\"PO1234 包廂\""}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        unloadWindow();
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-head.ini")));
        // All cases share one registry file name, so the file is deleted to keep earlier keys out.
        QFile::remove(dir->file(QStringLiteral("registry-head.ini")));
        for (const QString &p : c.params)
            param(p.section('=', 0, 0), p.section('=', 1));
        for (const QString &r : c.registry)
            reg(r.section('=', 0, 0), r.section('=', 1));
        gShop.gvCustVariant = c.cust;
        gShop.gvSeqNoMode = c.seqMode;
        gBase.gsCustName = c.custName;
        printed.clear();
        ASSERT_TRUE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
        ASSERT_EQ(printed.size(), 1);
        const QString head = printed.first().left(printed.first().indexOf("品名"));
        for (const QString &t : c.present)
            EXPECT_TRUE(head.contains(t)) << t.toStdString() << "\n" << head.toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(head.contains(t)) << t.toStdString() << "\n" << head.toStdString();
    }
}

TEST_P(Bill, CardTransactionLayoutsOfTheFooter)
{
    // The UPDATEs below are never undone, so the cases build on each other: the third case runs
    // with TxnType '加值' and Remark 'B9' from the second, plus its own date.
    gShop.gsVCardSystem = "V1";
    struct Case {
        const char *why;
        const char *sql;
        QStringList lines;
    } cases[] = {
        {"a kind without values", "UPDATE vcardlog SET TxnType = '補卡' WHERE CardNo = 'V9001'",
         {" 會員卡號: V9001", " 交易備註: BAL:900,本次抵扣300"}},
        {"a short first item", "UPDATE vcardlog SET TxnType = '加值', Remark = 'B9' WHERE CardNo = 'V9001'",
         {" 本期餘額: 0", " 上期餘額: -300"}},
        {"logged on another day", "UPDATE vcardlog SET TxnDate = '2026/11/29' WHERE CardNo = 'V9001'",
         {"VIP: V9001/A12-04"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gADO.gcnHQ.execute(QString::fromUtf8(c.sql));
        printed.clear();
        ASSERT_TRUE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
        ASSERT_EQ(printed.size(), 1);
        // Each line is wrapped in double quotes so it must match a whole text item of the dump,
        // not a fragment of a longer one.
        for (const QString &l : c.lines)
            EXPECT_TRUE(printed.first().contains(u'"' + l + u'"')) << l.toStdString();
    }
}

// The card tail after the invoice numbers and the card line of the head are the
// card's own: the figures after the card are never read into it.
TEST_P(Bill, CardTailAndCardLineReadTheCardAlone)
{
    // With chkCheckInvNo on, the invoice numbers and the card tail after them are printed.
    reg(QStringLiteral("chkCheckInvNo"), QStringLiteral("Y"));
    // The tail shows the last four digits of the remark's card and the head masks the check's
    // CustNo down to its last four, keeping any text after it: "6期零利率" after 1357 leaves the tail
    // at 1357 and the head at "1357 6期".
    struct Case {
        const char *remark, *custNo;
        QStringList lines; // texts of the dump
    } cases[] = {
        {"C/N:4311-2222-3333-4444 12/28", "4311-2222-3333-4444 12/28",
         {"AB12345680 C/N:4444//", "[XXXX-XXXX-XXXX-4444 12/28]"}},
        {"C/N:4563 1800 2468 1357 6期零利率", "4563 1800 2468 1357 6期",
         {"AB12345680 C/N:1357//", "[XXXX-XXXX-XXXX-1357 6期]"}},
        // a 19-digit card written 4-4-4-4-3 and one typed with mixed marks: their own last four
        {"C/N:6212 3456 7890 1234 567", "4311-2222 3333-4444",
         {"AB12345680 C/N:4567//", "[XXXX-XXXX-XXXX-4444]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remark);
        // Each case overwrites the same invoice remark and check CustNo; QuotStr quotes the text
        // for SQL.
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET Remark = %1 WHERE InvNo = 'AB12345678'")
                               .arg(QuotStr(QString::fromUtf8(c.remark))));
        gADO.gcnHQ.execute(QStringLiteral("UPDATE OCHECK SET CustNo = %1 WHERE CheckNo = '261130-9001'")
                               .arg(QuotStr(QString::fromUtf8(c.custNo))));
        printed.clear();
        ASSERT_TRUE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
        ASSERT_EQ(printed.size(), 1);
        for (const QString &l : c.lines)
            EXPECT_TRUE(printed.first().contains(u'"' + l + u'"')) << l.toStdString() << "\n" << printed.first().toStdString();
    }
}

// The bill must run first: it leaves its fields in the static frmTM88II::fvBill, and Check_HeadS1,
// run alone in a document of its own afterwards, draws the head from them.
TEST_P(Bill, PageBillLeavesItsWorkVariablesAndThePageHeadReadsThem)
{
    ASSERT_TRUE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
    const BillWork &b = frmTM88II::fvBill;
    EXPECT_EQ(b.fvCheckNo, "261130-9001");
    EXPECT_EQ(b.fvBillTime, "14:35:20");
    EXPECT_EQ(b.fvTblName, "A12-04"); // the last order listed
    EXPECT_EQ(b.fvCustTotal, 4);
    EXPECT_EQ(b.fvPayCap, QStringLiteral("(信用卡+現金)"));
    EXPECT_EQ(b.fvVIPNo, "V9001");
    EXPECT_EQ(win().vsp.device(), kPrinter); // device and mode stay as the bill set them

    // The head-only dump is read straight from vsp rather than from printed, which is only cleared
    // here.
    printed.clear();
    win().vsp.setPreview(true);
    win().vsp.startDoc();
    win().Check_HeadS1();
    win().vsp.endDoc();
    qv::test::expectGolden(QStringLiteral("receipt"), QStringLiteral("bill_s1_page_head"), win().vsp.dump());
}

// The settings are chosen so one bill reaches the summed items, the member head, the deduction
// remarks, the free items and the vouchers, and every captured statement is compared in its order.
TEST_P(Bill, PageBillStatementsInOrder)
{
    gShop.gvSumOrderItems = "Y";
    gShop.gvVCardType = "R";
    gShop.gvCustVariant = "GUX";
    reg("chkCheckInvNo", "Y");
    param("PrintCheckSkip", "Y");
    ASSERT_TRUE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
    using namespace billsql;
    const QString n = "261130-9001";
    // The pay type lookup differs by backend: PostgreSQL compares upper(CodeType) with 'PAYTYPE',
    // SQLite compares CodeType with 'PayType'; simplified() on both sides ignores runs of
    // whitespace.
    const QString payType = isPg() ? "Select *  from xxCODE  WHERE upper(CodeType) = 'PAYTYPE'   AND Code = '1'"
                                   : "Select *  from xxCODE  WHERE CodeType = 'PayType'   AND Code = '1'";
    const QStringList got = billStatements();
    ASSERT_GE(got.size(), 4);
    EXPECT_EQ(got[0], billRow(n));
    EXPECT_EQ(got[1].simplified(), payType.simplified());
    // From the third statement on, these seven must follow in exactly this order; the deduction
    // remark reads come once per order and caption pair.
    const QStringList expected = {invoices(n),
                                  itemsSummed(n, false),
                                  memberHead("V9001"),
                                  deductRemarks(n, "A12-03", "支出", -50),
                                  deductRemarks(n, "A12-03", "會員折抵", -100),
                                  deductRemarks(n, "A12-04", "會員折抵", -100),
                                  freeItems(n, false)};
    EXPECT_EQ(got.mid(2, expected.size()), expected);
    // then the pay type captions, the member block and the vouchers
    EXPECT_TRUE(got.contains(memberRow("V9001")));
    // mid(size - 1) is a one-element list, so the voucher count must be the very last statement.
    EXPECT_EQ(got.mid(got.size() - 1), QStringList({voucherCount(n)}));
}

// The prompt message count builds up through the test: one after the missing printer, still one
// after the missing bill, two after the run-time error.
TEST_P(Bill, PageBillWaysOut)
{
    // a printer name that differs in letter case is not installed
    EXPECT_FALSE(win().PrintCheckS1("tm bill", "261130-9001", false).toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("沒有安裝印表機:tm bill"));
    // no bill row: nothing read further, no message, no document
    statements.clear();
    EXPECT_FALSE(win().PrintCheckS1(kPrinter, "NONE", false).toBool());
    EXPECT_EQ(billStatements(), QStringList({billsql::billRow("NONE")}));
    EXPECT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(printed.isEmpty());

    // a run-time error drops the document: never printed, never shown
    gShop.gvCustVariant = "GUX";
    // TK_I stays dropped for the rest of this test.
    gADO.gcnHQ.execute("DROP TABLE TK_I");
    EXPECT_FALSE(win().PrintCheckS1(kPrinter, "261130-9004", false).toBool());
    EXPECT_TRUE(printed.isEmpty());
    // Not drawing and no pages: the failed document was ended and discarded, not printed.
    EXPECT_FALSE(win().vsp.isDrawing());
    EXPECT_EQ(win().vsp.pageCount(), 0);
    EXPECT_TRUE(errText().contains("frmTM88II_PrintCheckS1"));
    EXPECT_EQ(prompt.messages().size(), 2); // the error's message box

    // a refused job is the bill's failure too
    gShop.gvCustVariant.clear();
    // With printOk false the sink refuses the job; the bill must answer False and keep no pages.
    printOk = false;
    EXPECT_FALSE(win().PrintCheckS1(kPrinter, "261130-9004", false).toBool());
    EXPECT_EQ(win().vsp.pageCount(), 0);
}

// PrintCheckS1 with preview does not return until the preview window closes, so a 5 ms timer waits
// for the window to be loaded and visible, records its status caption, stops itself and closes the
// window, which lets the call return.
TEST_P(Bill, PageBillInPreviewIsShownAndTheCallWaits)
{
    bool shown = false;
    QString status;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frmTM88II::isLoaded() || !w().isVisible())
            return;
        shown = true;
        status = w().elaMsg->caption();
        poll.stop();
        w().close();
    });
    poll.start(5);
    ASSERT_TRUE(win().PrintCheckS1(kPrinter, "2611309002", true).toBool());
    EXPECT_TRUE(shown);
    EXPECT_EQ(status, QStringLiteral("結帳單印表完成.."));
    // A preview sends nothing to the print sink.
    EXPECT_TRUE(printed.isEmpty());
}

// --- dispatcher ----------------------------------------------------------------------------------

TEST_P(Bill, DispatcherChoosesTheVariantInItsOrder)
{
    struct Case {
        const char *why;
        QString cust;
        QStringList params;
        const char *variant; // "" = the page bill
    } cases[] = {
        {"KORU without a barcode, lower-case print mode", "KORU", {"KoruPrintS=y", "PrintCheckINV=Y"}, "KoruS"},
        {"KORU without a print mode", "KORU", {"PrintCheckBarCode=CS4"}, "VSPDC"},
        {"customer code in another case", "Koru", {"KoruPrintS=Y"}, ""},
        {"invoice bill wins over the barcode bill", "", {"PrintCheckINV= y ", "PrintCheckBarCode=CS4"}, "S1INV"},
        {"short invoice bill", "", {"PrintCheckINV=S", "PrintCheckBarCode=CS4"}, "S1INV_S"},
        {"any barcode value", "", {"PrintCheckBarCode=N"}, "BarCode"},
        {"nothing set", "", {"PrintCheckINV=N"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        unloadWindow();
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
        for (const QString &p : c.params)
            param(p.section('=', 0, 0), p.section('=', 1));
        gShop.gvCustVariant = c.cust;
        QString called;
        QList<BillCall> calls;
        // The outer lambda captures name by value, so each returned slot records its own name;
        // called and calls are captured by reference and belong to the current case.
        const auto slot = [&](const char *name) {
            return [&, name](const BillCall &call) {
                called = QString::fromLatin1(name);
                calls << call;
                return QVariant(true);
            };
        };
        frmTM88II::billVariants = {slot("S1INV"), slot("S1INV_S"), slot("KoruS"), slot("VSPDC"), slot("BarCode")};
        printed.clear();
        statements.clear();
        // the window's settings are loaded before the choice, on the first call too
        EXPECT_TRUE(win().PrintCheckS1(kPrinter, "2611309002", false, QVariant(), QVariant()).toBool());
        EXPECT_EQ(called, QString::fromLatin1(c.variant));
        // The page bill prints one dump; a chosen variant prints nothing, since the recording
        // slots only note the call.
        EXPECT_EQ(printed.size(), called.isEmpty() ? 1 : 0);
        if (!calls.isEmpty()) {
            EXPECT_EQ(calls.first().printer.toString(), kPrinter);
            EXPECT_EQ(calls.first().checkNo.toString(), "2611309002");
            EXPECT_EQ(calls.first().rePrintFlag, "");        // a missing reprint mark is ""
            EXPECT_FALSE(calls.first().changeMsg.isValid()); // a missing change text stays missing
            // A chosen variant runs before the bill's OCHECK row is read.
            EXPECT_FALSE(billStatements().join(' ').contains("OCHECK", Qt::CaseInsensitive));
        }
    }
    // arguments go on as they came
    unloadWindow();
    param("PrintCheckINV", "Y");
    // Only the S1INV slot is replaced; it answers true only if change, reprint and preview arrive
    // as passed.
    frmTM88II::billVariants.PrintCheckS1INV = [](const BillCall &c) {
        return QVariant(c.changeMsg.toString() == "找零" && c.rePrintFlag == "R" && c.preview.toBool());
    };
    EXPECT_TRUE(win().PrintCheckS1(kPrinter, "2611309002", true, "找零", "R").toBool());
    // an empty slot answers False after logging
    unloadWindow();
    // PrintCheckINV is still Y from above, since only the window was unloaded, so the dispatcher
    // picks the now empty S1INV slot, logs under its name and answers False without a message box.
    frmTM88II::billVariants = BillVariants();
    EXPECT_FALSE(win().PrintCheckS1(kPrinter, "2611309002", false).toBool());
    EXPECT_TRUE(errText().contains("frmTM88II_PrintCheckS1INV"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The KORU route without KoruPrintS shows a screen first; DialogDriver queues one click per
// screen: cmdExit cancels before VSPDC runs, though the bill amount was already read, and cmdPrint
// goes on to VSPDC.
TEST_P(Bill, DispatcherKoruScreenAnswers)
{
    gShop.gvCustVariant = "KORU";
    param("KoruBarCode", "cs4-123456789");
    param("KoruBarCodeFontSize", "51");
    int printedBills = 0;
    frmTM88II::billVariants.PrintCheckVSPDC = [&](const BillCall &) {
        ++printedBills;
        return QVariant(true);
    };
    qvtest::DialogDriver drv;
    drv.next().click("cmdExit");
    EXPECT_FALSE(win().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
    EXPECT_EQ(printedBills, 0);
    EXPECT_TRUE(billStatements().contains(billsql::billAmount("261130-9001")));
    drv.next().click("cmdPrint");
    // A bill that does not exist still shows the screen, with amount 0, and the print choice still
    // reaches VSPDC.
    EXPECT_TRUE(win().PrintCheckS1(kPrinter, "NO-SUCH-BILL", false).toBool()); // amount 0, still shown
    EXPECT_EQ(printedBills, 1);
    // Both queued clicks were used, one screen per call.
    EXPECT_EQ(drv.done(), 2);
}

// --- classic bill -----------------------------------------------------------------------------------

TEST_P(Bill, ClassicBillsMatchTheirGoldenDumps)
{
    gShop.gvSumOrderItems = "Y";
    param("PrintCheckSkip", "Y");
    ASSERT_TRUE(win().PrintCheck(kPrinter, "261130-9003", false).toBool());
    pageGolden("bill_classic_summed");
    EXPECT_EQ(frmTM88II::fvBill.fvTblName, "C02-1");
    EXPECT_EQ(frmTM88II::fvBill.fvCustTotal, 5);
    EXPECT_EQ(frmTM88II::fvBill.fvPayCap, QStringLiteral("(公司招待)"));
    // After a bill completes, the device is switched back to the order printer.
    EXPECT_EQ(win().vsp.device(), "TM Order"); // put back after a complete bill

    unloadWindow();
    gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
    gShop.gvSumOrderItems.clear();
    printed.clear();
    ASSERT_TRUE(win().PrintCheck(kPrinter, "261130-9003", false).toBool());
    pageGolden("bill_classic_plain");
    EXPECT_EQ(frmTM88II::fvBill.fvCustTotal, 5); // from the further order's head
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(Bill, ClassicBillCentresTitleAndTotalsInItsFrame)
{
    // The frame runs from 90 to 3890 whatever the paper: the centred title and
    // the 2700 wide totals stand in its middle, on the roll and on the A4 fallback.
    gShop.gvSumOrderItems = "Y";
    const QPageSize roll(QSizeF(80, 600), QPageSize::Millimeter, QStringLiteral("80mm"));
    const QRegularExpression title(QStringLiteral("TEXT (\\d+),250 (\\d+)x\\d+ \"測試餐廳\""));
    const QRegularExpression totals(QStringLiteral("ROW (\\d+),\\d+ 2700x"));
    // Runs once with an 80 mm roll registered for kPrinter and once with no paper, the A4 fallback
    // of the comment above.
    for (const std::optional<QPageSize> &paper : {std::optional<QPageSize>(roll), std::optional<QPageSize>()}) {
        SCOPED_TRACE(paper ? "80mm roll" : "A4 fallback");
        PrinterSet set {{"TM Order", kPrinter}, "TM Order", {}};
        if (paper)
            set.paper.insert(kPrinter, *paper);
        PrinterCatalog::setOverride(set);
        unloadWindow();
        printed.clear();
        ASSERT_TRUE(win().PrintCheck(kPrinter, "261130-9003", false).toBool());
        const QString d = printed.value(0);
        int titles = 0, rows = 0;
        for (auto m = title.globalMatch(d); m.hasNext(); ++titles) {
            const auto t = m.next();
            // The title's centre is x plus half its width and must sit at 1990 (±1), the middle of
            // the frame: (90 + 3890) / 2 = 1990.
            EXPECT_NEAR(t.captured(1).toInt() + t.captured(2).toInt() / 2.0, 1990, 1) << t.captured().toStdString();
        }
        for (auto m = totals.globalMatch(d); m.hasNext(); ++rows)
            EXPECT_EQ(m.next().captured(1).toInt(), 640);
        EXPECT_EQ(titles, 3); // one per page
        EXPECT_EQ(rows, 6);
    }
}

// The page forms with the longest figures a shop's bills carry (7-digit amounts,
// 12-digit bill numbers), measured by the golden rule and by the installed fonts
// the program prints with: the print sink finds no figure covered, cut or broken.
TEST_P(Bill, PageFormsKeepTheLongestFiguresReadable)
{
    // Item amounts of 1,234,567 keep the bill's own totals (4,321,987) and the
    // sums of its rows at seven digits.
    const auto amount = [](const char *col, int value = 1234567) {
        // Keeps each value's sign and zero: a positive amount becomes value, a negative one
        // -value, so a -30 price becomes -1234567 and a 0 stays 0.
        return QStringLiteral("%1 = CASE WHEN %1 > 0 THEN %2 WHEN %1 < 0 THEN -%2 ELSE 0 END")
            .arg(QLatin1String(col)).arg(value);
    };
    QStringList bill;
    // Bill-level totals are set to 4321987, the seven-digit total of the comment above.
    for (const char *col : {"OrderAmt", "Service", "Tax", "Discount", "DeductAmt", "CheckAmt", "CashAmt", "PayAmt1",
                            "PayAmt2", "PayAmt3", "PayAmt4"})
        bill << amount(col, 4321987);
    gADO.gcnHQ.execute(QStringLiteral("UPDATE OCHECK SET ") + bill.join(QStringLiteral(", ")));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERI SET ") + amount("Price") + QStringLiteral(", ") + amount("Amt"));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET ") + amount("InvAmt", 4321987));
    // Each old check number is paired with a 12-digit one and rewritten in every listed column
    // that holds it, so the tables still join on the new numbers.
    const QStringList renumbered[] = {{"261130-9001", "261130900101"}, {"2611309002", "261130900201"},
                                      {"261130-9003", "261130900301"}, {"261130-9004", "261130900401"}};
    for (const QStringList &n : renumbered) {
        for (const char *tableColumn : {"OCHECK.CheckNo", "ORDERH.CheckNo", "ORDERI.RefCheckNo", "INVOICE.CheckNo",
                                        "vcardlog.RefCheckNo", "TK_I.TKRemark"}) {
            const QString tc = QString::fromLatin1(tableColumn);
            // The table and column come from the "TABLE.Column" text; the two bound values are the
            // new number, then the old one in the WHERE.
            gADO.gcnHQ.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(tc.section('.', 0, 0), tc.section('.', 1)),
                               {n[1], n[0]});
        }
    }
    gShop.gvSumOrderItems = "Y";
    gShop.gvUseCardType = "Y";
    param("PrintCheckNTAmt", "Y");
    reg("chkCheckInvNo", "Y");
    struct Form {
        const char *name;
        std::function<QVariant(const QString &)> print;
        QStringList bills;
    };
    // Each form lists the renumbered bills it prints; a form that fails any of them stops the test
    // through the ASSERT below.
    const Form forms[] = {
        {"page bill", [&](const QString &n) { return win().PrintCheckS1(kPrinter, n, false); },
         {"261130900101", "261130900201", "261130900401"}},
        {"invoice bill", [&](const QString &n) { return win().PrintCheckS1INV(kPrinter, n, false); },
         {"261130900101", "261130900401"}},
        {"invoice bill S", [&](const QString &n) { return win().PrintCheckS1INV_S(kPrinter, n, false); },
         {"261130900101"}},
        {"bar-code bill", [&](const QString &n) { return win().PrintCheckS1_NF(kPrinter, n); }, {"261130900101"}},
        {"classic bill", [&](const QString &n) { return win().PrintCheck(kPrinter, n, false); },
         {"261130900301", "261130900101"}},
    };
    // The classic head's page number stays inside the frame (90 to 3890).
    const QRegularExpression pageNo(QStringLiteral("TEXT (\\d+),1000 (\\d+)x\\d+ \"頁次:"));
    // Every form and bill is printed twice, with fixed text metrics and with the installed fonts'
    // metrics, each time in a freshly loaded window.
    for (const bool fonts : {false, true}) {
        for (const Form &form : forms) {
            for (const QString &n : form.bills) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(form.name), n, fonts ? "fonts" : "fixed").toStdString());
                unloadWindow();
                printed.clear();
                w().vsp.setMetrics(fonts ? TextMetrics::fonts() : TextMetrics::fixed());
                ASSERT_TRUE(form.print(n).toBool());
                ASSERT_EQ(printed.size(), 1);
                // The right edge of each page number, x plus width, must not pass the frame's
                // right side at 3890.
                for (auto m = pageNo.globalMatch(printed.first()); m.hasNext();) {
                    const auto p = m.next();
                    EXPECT_LE(p.captured(1).toInt() + p.captured(2).toInt(), 3890) << p.captured().toStdString();
                }
            }
        }
    }
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The classic bill has its own missing-printer message; the device stays "TM Order" after it, but
// a missing bill leaves kPrinter set.
TEST_P(Bill, ClassicBillWaysOut)
{
    EXPECT_FALSE(win().PrintCheck("tm bill", "261130-9003", false).toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("沒有安裝結帳單印表機:tm bill"));
    EXPECT_EQ(win().vsp.device(), "TM Order");
    EXPECT_FALSE(win().PrintCheck(kPrinter, "NONE", false).toBool());
    EXPECT_EQ(win().vsp.device(), kPrinter); // an early end does not put the device back
    gShop.gvSumOrderItems = "Y";
    // With summing on, the dropped ORDERH makes the bill fail at run time: nothing printed, no
    // pages, and the error logged under frmTM88II_PrintCheck.
    gADO.gcnHQ.execute("DROP TABLE ORDERH");
    EXPECT_FALSE(win().PrintCheck(kPrinter, "261130-9003", false).toBool());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(win().vsp.pageCount(), 0);
    EXPECT_TRUE(errText().contains("frmTM88II_PrintCheck"));
}

// --- deductions on summed rows, every bill form ------------------------------------------------

TEST_P(Bill, SummedDeductionRowsCountOnceOnEveryForm)
{
    // Two 折價券 rows of -100 share order, name and price but not service type
    // and caption: two summed lines whose remark look-up finds both rows.
    QFile f(QStringLiteral(QV_SOURCE_DIR "/tests/receipt/fixtures/summed_deductions.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    gADO.gcnHQ.runScript(QString::fromUtf8(f.readAll()));
    frmTM88II::fillInvoiceBillSlots(frmTM88II::billVariants);
    const QString n = QStringLiteral("261130-9006");
    const auto page = [this] { return printed.value(0); };
    // The LPT forms write Big5 bytes to the port and the barcode and VSPDC forms send raw bytes to
    // the driver, so both are decoded before searching; the page forms are read from the captured
    // dump.
    const auto onPort = [this] { return Big5::decode(port.bytes()); };
    const auto onDriver = [this] { return Big5::decode(raw.sentBytes()); };
    const struct {
        const char *form;
        std::function<QVariant()> print;
        std::function<QString()> output;
        QStringList present, absent;
    } cases[] = {
        {"TM_LPTCheckINV", [&] { return win().TM_LPTCheckINV("LPT1", n); }, onPort,
         {"消費額:    1,000元", "抵扣額:     -200元"}, {"1,200", "-400"}},
        {"TM_LPTCheckENG", [&] { return win().TM_LPTCheckENG("LPT1", n); }, onPort,
         {"Subtotal:    1,000", "Deduct:     -200"}, {"1,200", "-400"}},
        {"TM_LPTCheck", [&] { return win().TM_LPTCheck("LPT1", n); }, onPort,
         {"消費額:    1,000元", "抵扣額:     -200元"}, {"1,200", "-400"}},
        {"PrintCheckBarCode", [&] { return win().PrintCheckBarCode(kPrinter, n); }, onDriver,
         {"消費額:    1,000元", "抵扣金額:     -200元"}, {"1,200", "-400", "抵扣額:"}},
        {"PrintCheckVSPDC", [&] { return win().PrintCheckVSPDC(kPrinter, n); }, onDriver,
         {"消費額:    1,000元", "抵扣金額:     -200元"}, {"1,200", "-400", "抵扣額:"}},
        {"PrintCheckS1INV", [&] { return win().PrintCheckS1INV(kPrinter, n, false); }, page,
         {"\"消費額:\" | >1700 \"1,000元\"", "\"抵扣額:\" | >1700 \"-200元\""}, {"1,200", "-400"}},
        {"PrintCheckS1_NF", [&] { return win().PrintCheckS1_NF(kPrinter, n); }, page,
         {"\"抵扣額:\" | >1700 \"-200元\""}, {"-400"}},
        // the mode-"S" invoice bill and the S1 bill sum the rows' own amounts
        {"PrintCheckS1INV_S", [&] { return win().PrintCheckS1INV_S(kPrinter, n, false); }, page,
         {"\"消費額:\" | >1700 \"1,000元\"", "\"抵扣額:\" | >1700 \"-200元\""}, {"1,200", "-400"}},
        {"PrintCheckS1", [&] { return win().PrintCheckS1(kPrinter, n, false); }, page,
         {"\"消費額:\" | >1700 \"1,000元\"", "\"抵扣額:\" | >1700 \"-200元\""}, {"1,200", "-400"}},
        {"PrintCheck", [&] { return win().PrintCheck(kPrinter, n, false); }, page,
         {"\"原消費額:\" | >1500 \"1,000元\"", "\"抵扣金額:\" | >1500 \"-200元\""}, {"1,100", "1,200", "-400"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        unloadWindow(); // the settings are read when the window loads
        // Shop options are reset and summing turned back on for every form, so one form's settings
        // cannot reach the next.
        resetShopOptions();
        gShop.gvSumOrderItems = "Y";
        printed.clear();
        // All three outputs are cleared, whichever one this form writes.
        port.clear();
        raw.clear();
        ASSERT_TRUE(c.print().toBool());
        const QString out = c.output();
        for (const QString &t : c.present)
            EXPECT_TRUE(out.contains(t)) << t.toStdString() << "\n" << out.toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(out.contains(t)) << t.toStdString();
    }
    // No form may raise a prompt message.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Every TEST_P above runs once on SQLite and once on PostgreSQL, the instances named through
// backendParamName.
INSTANTIATE_TEST_SUITE_P(DB, Bill, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
