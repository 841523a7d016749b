// The statements of the page loaders, compared with their exact text (every
// blank counts) for both date dialects.
#include "DateDialectTest.h"

#include "core/AppError.h"
#include "core/Globals.h"
#include "main/PageLoaderSql.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

using LoaderSqlTest = qvtest::DateDialectTest;

} // namespace

TEST_P(LoaderSqlTest, StatementsOfEveryPage)
{
    // The loaders run while the array is built, so a loader that throws ends the whole test before
    // any comparison; what names the failing case in the message.
    struct Case {
        const char *what;
        QString got, want;
    };
    // Notable cases: stockQuantities with empty date and flag compares SCDate with NULL and SCFlag
    // with ''. tableInfo puts the area number "2" in unquoted. cardLog's upper bound is the next
    // day, so 2026/11/30 gives 2026/12/01 across a month end, and a typed 08:30 is kept on both
    // bounds.
    const Case cases[] = {
        {"bills", LoaderSql::bills("2026/11/03"),
         "SELECT OPDate, CheckDate, ShiftID + '-' + ShiftName as Shift,  CheckNo, BillTime, CustTotal, OrderAmt,"
         "   Service, Tax, Discount, CheckAmt,   CashAmt, PayType, CustNo, VIPNo,   UserID, Remark, POSID, FileDate,"
         "   UpdDate, RNo From OCHECK Where CheckDate = " + d("2026/11/03 00:00:00") + "   ORDER BY FileDate"},
        {"areas", LoaderSql::areas(), "SELECT AreaNo, AreaName FROM TBLAREA  ORDER By AreaNo"},
        {"tableInfo", LoaderSql::tableInfo("2"),
         " SELECT t.Tblno, t.TblName, t.DispTop, t.DispLeft , t.SeqCount, t.TblSeat, t.Remark"
         " , sum(oh.CustTotal) as CustTotal , sum(oh.OrderAmt) as OrderAmt FROM TBLINFO t Left Join OrderH oh"
         "  on ( oh.Opdate is NULL and oh.BillTime = '' and t.TblName = oh.TblName) Where t.AreaNo = 2"
         "   AND t.Remark <> 'X' group by t.Tblno, t.TblName, t.DispTop, t.DispLeft , t.SeqCount, t.TblSeat, t.Remark"},
        {"payTypeCaptions", LoaderSql::payTypeCaptions(),
         "SELECT Code, Dscp From XXCODE WHERE CodeType = 'PayType'   AND Code in ('1', '2', '3', '4') ORDER BY Code"},
        {"payTypeNames", LoaderSql::payTypeNames(),
         "Select Code, Dscp   From xxCODE   Where CodeType = 'PayType'   Order BY Code"},
        {"monthRevenue", LoaderSql::monthRevenue("2026/11/01", "2026/11/30"),
         "SELECT RNo, OPDate, UserID, CustTotal,  OrderAmt, Service, Tax, Discount,    CheckAmt, CashAmt, CardAmt, SignAmt,"
         "   PPayAmt, OtherAmt, Remark,    FileDate , UpdDate From M_CHECK  Where OPDate >= " + d("2026/11/01 00:00:00")
         + "   AND OPDate <= " + d("2026/11/30 00:00:00") + "   ORDER BY FileDate"},
        {"invoices", LoaderSql::invoices("2026/11/03"),
         "Select RNo, OPDate, DelMark, InvNo, BNo, CheckNo,  InvMonth, InvDate, SCharge, InvAmt,  Remark, FileDate, UpdDate "
         " From INVOICE  Where InvDate = " + d("2026/11/03 00:00:00") + "   ORDER BY FileDate"},
        {"lastStockCount", LoaderSql::lastStockCount("2026/11/01"),
         "Select distinct SCDate , scflag , sctime from matrpt  where scdate >= " + d("2026/11/01 00:00:00")
         + " order by scdate desc , scflag desc "},
        {"materials", LoaderSql::materials(), " Select MatNo , MatName from Matlist  order by MatNo "},
        {"stockQuantities", LoaderSql::stockQuantities("2026/11/30", "D"),
         "SELECT MatName , SCQty From MATRPT WHERE SCDate = " + d("2026/11/30 00:00:00") + "   AND SCFlag = 'D' ORDER BY RNo "},
        {"stockQuantities without a count", LoaderSql::stockQuantities("", ""),
         "SELECT MatName , SCQty From MATRPT WHERE SCDate = NULL   AND SCFlag = '' ORDER BY RNo "},
        {"prodReport", LoaderSql::prodReport("2026/11/03"),
         "SELECT ProdDate, ItemName, BBQty,    Qty, InQty, OutQty, GQty,   TQty, ODQty, SaleQty, PCQty,"
         "   PCAmt, AdjustQty, Remark, UpdDate  From PRODRPT WHERE ProdDate = " + d("2026/11/03 00:00:00") + "   Order By RNo "},
        {"operatorGroups", LoaderSql::operatorGroups(), "SELECT GrpID, GrpName From ID_GRP    Order By GrpID "},
        {"itemsSold", LoaderSql::itemsSold("2026/11/03"),
         "Select  i.TypeNo, i.ItemName, Sum(Qty) as SumQty , Sum(Amt) as SumAmt   From ORDERI i Where orderdate = "
         + d("2026/11/03 00:00:00") + "  Group By  i.TypeNo,  i.ItemName   Order By  i.TypeNo,  i.ItemName "},
        {"lastProdCount", LoaderSql::lastProdCount("2026/11/01"),
         "Select distinct ProdDate from prodrpt  where proddate >= " + d("2026/11/01 00:00:00") + " order by proddate desc "},
        {"menuItems", LoaderSql::menuItems(),
         " Select typeno , itemname from menuitem  Where typeno < 900    and itemno < 900    and kptype <> 'DO' "
         "   and kptype <> 'NI'    and price1 > 0   order by typeno , itemno , itemname  "},
        {"prodQuantities", LoaderSql::prodQuantities("2026/11/30"),
         "SELECT ItemName , PCQty From ProdRPT WHERE ProdDate = " + d("2026/11/30 00:00:00") + "   and pcqty <> 0  ORDER BY RNo "},
        {"cardLog", LoaderSql::cardLog("2024/05/03"),
         "SELECT TxnDept, TxnType, CardNo,    TxnDate, TxnAmt, TxnPoint, RefCheckNo,   POSID, UserID, Remark, FileDate "
         " FROM VCardLog WHERE TxnDate >= " + d("2024/05/03 00:00:00") + "   and TxnDate < " + d("2024/05/04 00:00:00")
         + "   Order By RNo "},
        {"cardLog at a month's end", LoaderSql::cardLog("2026/11/30"),
         "SELECT TxnDept, TxnType, CardNo,    TxnDate, TxnAmt, TxnPoint, RefCheckNo,   POSID, UserID, Remark, FileDate "
         " FROM VCardLog WHERE TxnDate >= " + d("2026/11/30 00:00:00") + "   and TxnDate < " + d("2026/12/01 00:00:00")
         + "   Order By RNo "},
        {"cardLog keeps a typed time of day", LoaderSql::cardLog("2026/11/30 08:30"),
         "SELECT TxnDept, TxnType, CardNo,    TxnDate, TxnAmt, TxnPoint, RefCheckNo,   POSID, UserID, Remark, FileDate "
         " FROM VCardLog WHERE TxnDate >= " + d("2026/11/30 08:30:00") + "   and TxnDate < " + d("2026/12/01 08:30:00")
         + "   Order By RNo "},
    };
    // EXPECT rather than ASSERT, so every mismatching statement is reported in one run.
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_P(LoaderSqlTest, NoDateGivesNullInTheComparison)
{
    EXPECT_EQ(LoaderSql::invoices("2026/13/45"),
              "Select RNo, OPDate, DelMark, InvNo, BNo, CheckNo,  InvMonth, InvDate, SCharge, InvAmt,  Remark, FileDate, UpdDate "
              " From INVOICE  Where InvDate = NULL   ORDER BY FileDate");
}

// Each TEST_P in this file is instantiated twice, once with "'" and once with "#" as the
// parameter.
INSTANTIATE_TEST_SUITE_P(Dialects, LoaderSqlTest, ::testing::Values("'", "#"));

// monthOf fills first and last with the month's first and last day. 2024/02 ends on the 29th
// because 2024 is a leap year, and a date that is already the last day gives itself.
TEST(LoaderDates, MonthOfABusinessDate)
{
    struct Case {
        const char *bd, *first, *last;
    } const cases[] = {
        {"2026/11/03", "2026/11/01", "2026/11/30"},
        {"2024/02/10", "2024/02/01", "2024/02/29"},
        {"2026/12/31", "2026/12/01", "2026/12/31"},
    };
    for (const Case &c : cases) {
        QString first, last;
        LoaderSql::monthOf(QString::fromLatin1(c.bd), first, last);
        EXPECT_EQ(first, c.first) << c.bd;
        EXPECT_EQ(last, c.last) << c.bd;
    }
}

// monthOf reports an empty, out-of-range or non-date text by throwing AppError numbered
// errTypeMismatch. ADD_FAILURE after the call catches a missing throw. cardLog must throw an
// AppError for the same texts, whatever its number.
TEST(LoaderDates, NoDateIsATypeMismatch)
{
    QString first, last;
    for (const char *bad : {"", "2026/13/01", "abc"}) {
        try {
            LoaderSql::monthOf(QString::fromLatin1(bad), first, last);
            ADD_FAILURE() << bad;
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), errTypeMismatch) << bad;
        }
        EXPECT_THROW(LoaderSql::cardLog(QString::fromLatin1(bad)), AppError) << bad;
    }
}

// The day of the month is ignored: any day in January 2027 gives 2026/12/01, stepping back across
// the year.
TEST(LoaderDates, LastMonthsFirstDay)
{
    EXPECT_EQ(LoaderSql::lastMonthFirstDay(QDate(2026, 12, 12)), "2026/11/01");
    EXPECT_EQ(LoaderSql::lastMonthFirstDay(QDate(2027, 1, 31)), "2026/12/01");
    EXPECT_EQ(LoaderSql::lastMonthFirstDay(QDate(2024, 3, 31)), "2024/02/01");
}

// isSqlNumber accepts an optional minus sign and a decimal point only. It rejects blanks at either
// end, appended SQL, exponents, hex and a non-ASCII numeral. Every rejected text makes tableInfo
// throw rather than place it in the statement unquoted.
TEST(LoaderSafety, OnlyPlainNumbersStandUnquoted)
{
    struct Case {
        const char *text;
        bool number;
    } const cases[] = {
        {"1", true}, {"90", true}, {"-2", true}, {"1.5", true}, {"", false}, {" 1", false}, {"1 ", false},
        {"1 OR 1=1", false}, {"1;DROP TABLE TBLINFO", false}, {"1e3", false}, {"0x10", false}, {"一", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoaderSql::isSqlNumber(QString::fromUtf8(c.text)), c.number) << c.text;
        if (!c.number)
            EXPECT_THROW(LoaderSql::tableInfo(QString::fromUtf8(c.text)), AppError) << c.text;
    }
}
