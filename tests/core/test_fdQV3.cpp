// Shop options, pay-type captions and the stored-value card lookup.
#include "DbFixture.h"

#include "core/basADODB.h"
#include "core/fdQV3.h"
#include "support/ScriptedPrompt.h"

using namespace qv;
using qvtest::Backend;
using qvtest::HQTest;

class ShopLookups : public HQTest {
protected:
    void TearDown() override
    {
        resetShopOptions();
        HQTest::TearDown();
    }
    void addCardTxn(const QString &type, double amt, double point, const QString &remark, const QString &fileDate,
                    const QString &date = QStringLiteral("2026/11/30"), const QString &check = QStringLiteral("C1"))
    {
        gADO.gcnHQ.execute(QStringLiteral("INSERT INTO vcardlog (TxnType, CardNo, TxnDate, TxnAmt, TxnPoint, RefCheckNo, Remark, FileDate) "
                                          "VALUES (?, '8888', ?, ?, ?, ?, ?, ?)"),
                           {type, date, amt, point, check, remark, fileDate});
    }
};

TEST_P(ShopLookups, ShopOptionsComeFromTheParameterTable)
{
    gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = 'KPNoCode'");
    gShop.gvKPNoCode = "stale";
    LoadShopOptions();
    EXPECT_EQ(gShop.gsStoreName, QStringLiteral("鼎味小館台北信義店"));
    EXPECT_EQ(gShop.gsPOSID, "01");
    EXPECT_EQ(gShop.gsTailText, QStringLiteral("謝謝光臨, 歡迎再度蒞臨!"));
    EXPECT_EQ(gShop.gvVCardType, "V");
    EXPECT_EQ(gShop.gvPointRate, "100");
    EXPECT_EQ(gShop.gvCardTypeSum, "Y");
    EXPECT_EQ(gShop.gvInvEPage, "Y");
    EXPECT_EQ(gShop.gsBillNote, "");     // an empty parameter
    EXPECT_EQ(gShop.gvKPNoCode, "");     // a missing parameter
    EXPECT_EQ(ShopOptions::keys().size(), 27);
}

// Options that cannot be read are not options unset: the ones held stay as
// they were, whichever option's read fails (the table gone under another
// name, or its row made unreadable), and the failure is said once.
TEST_P(ShopLookups, ShopOptionsThatCannotBeReadKeepTheOnesHeld)
{
    LoadShopOptions();
    const ShopOptions held = gShop;
    ASSERT_EQ(held.gsStoreName, QStringLiteral("鼎味小館台北信義店"));
    qvtest::ScriptedPrompt prompt;
    gADO.gcnHQ.execute("ALTER TABLE xxPARAM RENAME TO xxPARAM_away");
    QCoreApplication::processEvents(); // an action of its own
    LoadShopOptions();
    gADO.gcnHQ.execute("ALTER TABLE xxPARAM_away RENAME TO xxPARAM");
    EXPECT_EQ(gShop.gsStoreName, held.gsStoreName);
    EXPECT_EQ(gShop.gsPOSID, held.gsPOSID);
    EXPECT_EQ(gShop.gvCardTypeSum, held.gvCardTypeSum);
    EXPECT_EQ(gShop.gsTailText, held.gsTailText);
    EXPECT_EQ(prompt.messages().size(), 1);
    QCoreApplication::processEvents();
    // Each option in its turn the one whose read fails (a value the text
    // column cannot give as text on SQLite, a type the server refuses to
    // compare on PostgreSQL cannot be made per row: the table goes instead,
    // after the options before it were read).
    const QStringList keys = ShopOptions::keys();
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        gShop = held;
        int reads = 0;
        gADO.gcnHQ.setRecorder([&](const QString &sql, const QVariantList &) {
            if (sql.contains(QLatin1String("xxPARAM")) && ++reads == i + 1)
                gADO.gcnHQ.execute("ALTER TABLE xxPARAM RENAME TO xxPARAM_away");
        });
        prompt.clear();
        LoadShopOptions();
        gADO.gcnHQ.setRecorder(nullptr);
        gADO.gcnHQ.execute("ALTER TABLE xxPARAM_away RENAME TO xxPARAM");
        QCoreApplication::processEvents();
        EXPECT_EQ(gShop.gsStoreName, held.gsStoreName);
        EXPECT_EQ(gShop.gvCardTypeSum, held.gvCardTypeSum);
        EXPECT_EQ(gShop.gvInvEPage, held.gvInvEPage);
        EXPECT_EQ(prompt.messages().size(), 1);
    }
}

TEST_P(ShopLookups, TicketOptionsOfTheReceiptWindow)
{
    SetParamValue("TicketTblMode", "Y");
    SetParamValue("HideOrderAmt", "Y");
    SetParamValue("SeqNoMode", "P");
    SetParamValue("UseCardType", "Y");
    SetParamValue("DeductCap", "儲值扣抵:");
    SetParamValue("VCardSystem", "V1");
    LoadShopOptions();
    EXPECT_EQ(gShop.gvSeqNoMode, "P");
    EXPECT_EQ(gShop.gvUseCardType, "Y");
    EXPECT_EQ(gShop.gvDeductCap, QStringLiteral("儲值扣抵:"));
    EXPECT_EQ(gShop.gsVCardSystem, "V1");
    EXPECT_EQ(gShop.gvTicketTblMode, "Y");
    EXPECT_EQ(gShop.gvHideOrderAmt, "Y");
    EXPECT_EQ(gShop.gvSeqNoMode, "P");
}

TEST_P(ShopLookups, PayTypeCaptionsOfTheTypesThatHaveARow)
{
    gADO.gcnHQ.execute("DELETE FROM xxCODE WHERE CodeType = 'PayType' AND Code IN ('2', '4')");
    QString c1 = "x", c2 = "x", c3 = "x", c4 = "x";
    getMainPayType(c1, c2, c3, &c4);
    EXPECT_EQ(c1, QStringLiteral("信用卡"));
    EXPECT_EQ(c2, "");
    EXPECT_EQ(c3, QStringLiteral("公司招待"));
    EXPECT_EQ(c4, "");
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('PayType', '4', '禮券')"));
    getMainPayType(c1, c2, c3, &c4);
    EXPECT_EQ(c4, QStringLiteral("禮券"));
    getMainPayType(c1, c2, c3); // the fourth is optional
}

// A lookup that cannot be read is no caption and no transaction: it throws,
// for the action that prints them to say once as it ends, and says nothing itself.
TEST_P(ShopLookups, LookupsOnAClosedConnectionThrowForTheActionToSay)
{
    qvtest::ScriptedPrompt prompt;
    CloseHQ();
    QString c1 = "x", c2 = "x", c3 = "x", type, remark = "<r>", item = "<i>";
    double prev = 5, bal = 5;
    EXPECT_THROW(getMainPayType(c1, c2, c3), DbError);
    EXPECT_EQ(c1 + c2 + c3, "xxx");
    EXPECT_THROW(GetTxnLog_VCard("8888", "C1", type, prev, bal, remark, item), DbError);
    EXPECT_EQ(remark, "<r>");
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_EQ(errText(), "");
}

TEST_P(ShopLookups, CardTransactionsGiveBalancesByKind)
{
    struct Case { const char *type; double amt, point; const char *remark; double bal, prev; const char *item; };
    const Case cases[] = {
        {"加值", 500, 0, "卡片餘額1500,門市加值", 1500, 1000, "門市加值"},
        {"抵扣沖正", 200, 0, "卡片餘額 800", 800, 600, ""},
        {"扣點", 0, 20, "點數餘額120,a,b", 120, 100, "a"},
        {"加點沖正", 0, 5, "點數餘額abc", 0, -5, ""},
        {"查詢", 10, 10, "卡片餘額999", 0, 0, ""},
        {"加值", 500, 0, "短", 0, -500, ""},
        {"加值", 500, 0, "", 0, -500, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        gADO.gcnHQ.execute("DELETE FROM vcardlog");
        addCardTxn(QString::fromUtf8(c.type), c.amt, c.point, QString::fromUtf8(c.remark), "2026/11/30 10:00:0" + QString::number(n++));
        QString type, remark = "<r>", item = "<i>";
        double prev = -1, bal = -1;
        ASSERT_TRUE(GetTxnLog_VCard("8888", "C1", type, prev, bal, remark, item)) << c.type;
        EXPECT_EQ(type, QString::fromUtf8(c.type));
        EXPECT_EQ(remark, QString::fromUtf8(c.remark));
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.remark;
        EXPECT_DOUBLE_EQ(bal, c.bal) << c.remark;
        EXPECT_DOUBLE_EQ(prev, c.prev) << c.remark;
    }
}

// The item is cut out of the remark after the remark is masked whole: a card
// typed with commas between its groups is still one card, its last four shown.
TEST_P(ShopLookups, ACardInTheLogIsMaskedWholeBeforeItsItemIsCutOut)
{
    const struct {
        const char *remark, *shown, *item;
    } cases[] = {
        {"卡片餘額1500,4002,7974,8562,2915", "卡片餘額1500,XXXX-XXXX-XXXX-2915", "XXXX-XXXX-XXXX-2915"},
        {"卡片餘額1500,4002 7974 8562 2915,門市", "卡片餘額1500,XXXX-XXXX-XXXX-2915,門市", "XXXX-XXXX-XXXX-2915"},
        {"卡片餘額1500,門市,4002,7974,8562,2915", "卡片餘額1500,門市,XXXX-XXXX-XXXX-2915", "門市"},
    };
    int n = 0;
    for (const auto &c : cases) {
        gADO.gcnHQ.execute("DELETE FROM vcardlog");
        addCardTxn(QStringLiteral("加值"), 500, 0, QString::fromUtf8(c.remark), "2026/11/30 10:00:0" + QString::number(n++));
        QString type, remark, item;
        double prev = -1, bal = -1;
        ASSERT_TRUE(GetTxnLog_VCard("8888", "C1", type, prev, bal, remark, item)) << c.remark;
        EXPECT_EQ(remark, QString::fromUtf8(c.shown)) << c.remark;
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.remark;
        EXPECT_DOUBLE_EQ(bal, 1500) << c.remark;
    }
}

TEST_P(ShopLookups, TheLatestTransactionOfTheBillTodayIsUsed)
{
    addCardTxn(QStringLiteral("加值"), 100, 0, QStringLiteral("卡片餘額100"), "2026/11/30 09:00:00");
    addCardTxn(QStringLiteral("抵扣"), 50, 0, QStringLiteral("卡片餘額250"), "2026/11/30 11:00:00");
    addCardTxn(QStringLiteral("加值"), 70, 0, QStringLiteral("卡片餘額999"), "2026/11/29 12:00:00", "2026/11/29");
    addCardTxn(QStringLiteral("加值"), 70, 0, QStringLiteral("卡片餘額888"), "2026/11/30 12:00:00", "2026/11/30", "C2");
    QString type, remark, item;
    double prev = 0, bal = 0;
    ASSERT_TRUE(GetTxnLog_VCard("8888", "C1", type, prev, bal, remark, item));
    EXPECT_EQ(type, QStringLiteral("抵扣"));
    EXPECT_DOUBLE_EQ(bal, 250);
    EXPECT_DOUBLE_EQ(prev, 200);
}

TEST_P(ShopLookups, TheCardTransactionDayIsADateLiteral)
{
    addCardTxn(QStringLiteral("抵扣"), 50, 0, QStringLiteral("餘額:  250"), "2026/11/30 10:00:00");
    QStringList statements;
    gADO.gcnHQ.setRecorder([&](const QString &sql, const QVariantList &) { statements << sql; });
    QString type, remark, item;
    double prev = 0, bal = 0;
    EXPECT_TRUE(GetTxnLog_VCard("8888", "C1", type, prev, bal, remark, item));
    gADO.gcnHQ.setRecorder({});
    ASSERT_EQ(statements.size(), 1);
    EXPECT_TRUE(statements[0].contains("txndate = '2026/11/30 00:00:00'")) << statements[0].toStdString();
}

TEST_P(ShopLookups, NoTransactionGivesFalseAndKeepsTheRemarks)
{
    QString type = "x", remark = "<r>", item = "<i>";
    double prev = 5, bal = 5;
    EXPECT_FALSE(GetTxnLog_VCard("8888", "none' OR '1'='1", type, prev, bal, remark, item));
    EXPECT_EQ(type, "");
    EXPECT_DOUBLE_EQ(prev, 0);
    EXPECT_DOUBLE_EQ(bal, 0);
    EXPECT_EQ(remark, "<r>");
    EXPECT_EQ(item, "<i>");
    EXPECT_EQ(errText(), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ShopLookups, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

// --- The demo month ------------------------------------------------------------------

class DemoData : public HQTest {
protected:
    bool withDemo() const override { return true; }
};

TEST_P(DemoData, AMonthOfOneStoreLoadsAndAnswersTheSystemsQueries)
{
    EXPECT_EQ(scalar("SELECT count(*) FROM store"), "8");
    EXPECT_GT(scalar("SELECT count(*) FROM OCHECK").toInt(), 600);
    EXPECT_GT(scalar("SELECT count(*) FROM ORDERI").toInt(), 2000);
    EXPECT_EQ(scalar("SELECT count(DISTINCT OPDate) FROM M_CHECK"), "29");
    EXPECT_GT(scalar("SELECT count(*) FROM INVOICE WHERE DelMark = 'X'").toInt(), 0);
    // business dates compare alike with date and date-time literals, and read as dates
    const QString day = scalar("SELECT count(*) FROM OCHECK WHERE CheckDate = '2026/11/02'");
    EXPECT_GT(day.toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM OCHECK WHERE CheckDate = '2026/11/02 00:00:00'"), day);
    EXPECT_EQ(scalar("SELECT count(*) FROM OCHECK WHERE CheckDate >= '2026/11/02 00:00:00' AND CheckDate <= '2026/11/02'"), day);
    EXPECT_EQ(scalar("SELECT min(CheckDate) FROM OCHECK"), "2026/11/01");
    EXPECT_EQ(scalar("SELECT FileDate FROM M_CHECK WHERE OPDate = '2026/11/01'"), "2026/11/01 22:30:00");
    // open orders of the last day for the seat map and the tickets
    EXPECT_GT(scalar("SELECT count(*) FROM ORDERH WHERE OPDate IS NULL AND BillTime = ''").toInt(), 0);
    // the month's revenue through year() and month()
    EXPECT_GT(scalar("SELECT Sum(OrderAmt) as SumAmt FROM M_Check Where year(OPDate) = 2026 And Month(OPDate) = 11").toDouble(), 100000);
    EXPECT_EQ(scalar("SELECT count(*) FROM ORDERI i Where left(i.ItemName, 2) = '支出'"), "0");
    EXPECT_GT(scalar("SELECT count(*) FROM ORDERI Where Right(itemname, 2) <> '..'").toInt(), 0);
    // the view of bills with their pay-type names
    EXPECT_EQ(scalar("SELECT count(*) FROM VIEWOCHECK WHERE PayType = '1' AND Dscp <> '信用卡'"), "0");
    EXPECT_GT(scalar("SELECT count(*) FROM VIEWOCHECK WHERE Dscp = '信用卡'").toInt(), 0);
    // operators with Traditional-Chinese names and their stored passwords
    EXPECT_EQ(scalar("SELECT UserName FROM id_user WHERE UserID = 'A001'"), QStringLiteral("陳志明"));
    // the seat map's query
    EXPECT_GT(scalar(" SELECT count(*) FROM (SELECT t.Tblno, t.TblName, sum(oh.CustTotal) as CustTotal"
                     " FROM TBLINFO t Left Join OrderH oh on ( oh.Opdate is NULL and oh.BillTime = '' and t.TblName = oh.TblName)"
                     " Where t.AreaNo = 1 AND t.Remark <> 'X' group by t.Tblno, t.TblName) x").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoData, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
