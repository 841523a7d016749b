// The invoice report kit and the two detail lists, drawn through the invoice
// window and compared with golden page dumps and exported CSV text.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basADOFG.h"
#include "core/basBaseText.h"
#include "invoice/InvDetailReport.h"
#include "invoice/InvoiceKit.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "preview/frmVSPBlank.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"
#include "support/RealisticCards.h"
#include "support/ScriptedPrompt.h"
#include "support/SheetText.h"

#include <QCheckBox>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <random>

using namespace qv;
using qvtest::Inv;

// --- Kit --------------------------------------------------------------------------

TEST(InvoiceKit, TaxRoundsHalfUpOnExactHundredths)
{
    struct Case {
        double x;
        qint64 t;
    } cases[] = {{0, 0}, {100, 5}, {105, 5}, {10.5, 1}, {10.49, 0}, {31.5, 2}, {210, 10}, {220.5, 11}, {-100, -5},
                 {-10.5, 0}, {1000000, 47619}};
    for (const Case &c : cases)
        EXPECT_EQ(inv::T(c.x), c.t) << c.x;
}

TEST(InvoiceKit, SellerHeadMovesTheTextBeforeNoIntoTheName)
{
    auto s = inv::SellerHead::from(QStringLiteral(" .鼎味 "), QStringLiteral(". 信義分公司 No: 123"), QStringLiteral(" 99 "));
    EXPECT_EQ(s.name, QStringLiteral("鼎味信義分公司"));
    EXPECT_EQ(s.unifiedNo, QStringLiteral("No: 123"));
    EXPECT_EQ(s.taxNo, QStringLiteral("99"));
    // "NO:" at the start moves nothing.
    s = inv::SellerHead::from(QStringLiteral("A"), QStringLiteral("NO:1"), {});
    EXPECT_EQ(s.name, QStringLiteral("A"));
    EXPECT_EQ(s.unifiedNo, QStringLiteral("NO:1"));
}

TEST(InvoiceKit, RemarkGivesPaymentKindAndCardNumber)
{
    struct Case {
        const char *remark, *kind, *card3, *card5;
        bool card;
    } cases[] = {{"C/1234567890", "信用卡", "1234567890", "34567890", true},
                 // A whole card number shows only its last four digits.
                 {"C/N:4311222233334444", "信用卡", "N:XXXX-XXXX-XXXX-4444", "XXXX-XXXX-XXXX-4444", true},
                 {"C/12", "信用卡", "", "", true},
                 // Each card of a pair is masked; what follows a card stays as written.
                 {"C/4311111122223333/4563180024681357", "信用卡", "XXXX-XXXX-XXXX-3333/XXXX-XXXX-XXXX-1357",
                  "XXXX-XXXX-XXXX-3333/XXXX-XXXX-XXXX-1357", true},
                 {"C/N:4311-2222-3333-4444 12/28", "信用卡", "N:XXXX-XXXX-XXXX-4444 12/28",
                  "XXXX-XXXX-XXXX-4444 12/28", true},
                 {"C/N:4563 1800 2468 1357 6期零利率", "信用卡", "N:XXXX-XXXX-XXXX-1357 6期零利率",
                  "XXXX-XXXX-XXXX-1357 6期零利率", true},
                 // A card the cut falls in shows whole, masked, never its remaining digits.
                 {"C/4311-2222-3333-4444 12/28", "信用卡", "XXXX-XXXX-XXXX-4444 12/28", "XXXX-XXXX-XXXX-4444 12/28",
                  true},
                 {"複式付款", "複式", "", "", false},
                 {"現金付款", "現金付", "", "", false},
                 {"卡", "卡", "", "", true},
                 {"信用", "信用", "", "", true},
                 {"", "", "", "", false}};
    for (const Case &c : cases) {
        const QString r = QString::fromUtf8(c.remark);
        EXPECT_EQ(inv::payKind(r), QString::fromUtf8(c.kind)) << c.remark;
        EXPECT_EQ(inv::cardNumber(r, 3), QString::fromUtf8(c.card3)) << c.remark;
        EXPECT_EQ(inv::cardNumber(r, 5), QString::fromUtf8(c.card5)) << c.remark;
        EXPECT_EQ(inv::isCardRemark(r), c.card) << c.remark;
    }
    // The card cells of the card lists: the invoice's "C/N:" remark, else the check's card; the remark
    // as the lists print it; the remark cell of the lists that show only a card remark. A card number
    // shows its own last four, however its groups are parted; every other figure stays.
    const struct {
        const char *remark, *custNo, *cell, *remarkShown, *cardOnly;
    } cells[] = {{"C/N:4444", "4311222233331111", "C/N:4444", "C/N:4444", "C/N:4444"},
                 {"C/N:4311222233334444", "", "C/N:XXXX-XXXX-XXXX-4444", "C/N:XXXX-XXXX-XXXX-4444",
                  "C/N:XXXX-XXXX-XXXX-4444"},
                 {"C/N:3568 8900 1234 5678", "", "C/N:XXXX-XXXX-XXXX-5678", "C/N:XXXX-XXXX-XXXX-5678",
                  "C/N:XXXX-XXXX-XXXX-5678"},
                 {"C/N:4563-1800-2468-1357", "", "C/N:XXXX-XXXX-XXXX-1357", "C/N:XXXX-XXXX-XXXX-1357",
                  "C/N:XXXX-XXXX-XXXX-1357"},
                 {"C/N:3782-8224-6310-005", "", "C/N:XXXX-XXXX-XXXX-0005", "C/N:XXXX-XXXX-XXXX-0005",
                  "C/N:XXXX-XXXX-XXXX-0005"},
                 // Fifteen digits starting 4 are no card: Visa issues 13, 16 and 19.
                 {"C/N:4563-1800-2468-135", "", "C/N:4563-1800-2468-135", "C/N:4563-1800-2468-135",
                  "C/N:4563-1800-2468-135"},
                 // Twelve digits are a reference, not a card.
                 {"C/N:1234 5678 9012", "", "C/N:1234 5678 9012", "C/N:1234 5678 9012", "C/N:1234 5678 9012"},
                 // Full-width digits and dashes, as a Chinese input method types them.
                 {"C/N:４３１１－２２２２－３３３３－４４４４", "", "C/N:XXXX-XXXX-XXXX-４４４４",
                  "C/N:XXXX-XXXX-XXXX-４４４４", "C/N:XXXX-XXXX-XXXX-４４４４"},
                 // The words after the number stay; every number is masked.
                 {"C/N:4311222233334444;VIP", "", "C/N:XXXX-XXXX-XXXX-4444;VIP", "C/N:XXXX-XXXX-XXXX-4444;VIP",
                  "C/N:XXXX-XXXX-XXXX-4444;VIP"},
                 {"C/N:4311222233334444/5500000000000004", "", "C/N:XXXX-XXXX-XXXX-4444/XXXX-XXXX-XXXX-0004",
                  "C/N:XXXX-XXXX-XXXX-4444/XXXX-XXXX-XXXX-0004", "C/N:XXXX-XXXX-XXXX-4444/XXXX-XXXX-XXXX-0004"},
                 {"卡號 4311–2222–3333–4444 王先生", "", "卡號:", "卡號 XXXX-XXXX-XXXX-4444 王先生", ""},
                 {"C/N:", "4311222233331111", "卡號:XXXX-XXXX-XXXX-1111", "C/N:", ""},
                 {"C/4311-2222-3333-4444", "", "卡號:", "C/XXXX-XXXX-XXXX-4444", ""},
                 {"卡號 4311 2222 3333 4444", "", "卡號:", "卡號 XXXX-XXXX-XXXX-4444", ""},
                 {"", "1234", "卡號:1234", "", ""},
                 // One rule for every remark: a card is masked whatever words lead it, a text with no card kept.
                 {"現金 4311222233334444", "", "卡號:", "現金 XXXX-XXXX-XXXX-4444", ""},
                 {"訂位 0912-345-678 2026/12/24", "", "卡號:", "訂位 0912-345-678 2026/12/24", ""},
                 {"C/N:統編 12345678 10000", "", "C/N:統編 12345678 10000", "C/N:統編 12345678 10000",
                  "C/N:統編 12345678 10000"},
                 {"C/N:4311 1111 2222 3333 3568 8900 1111 5555", "4311222233331111",
                  "C/N:XXXX-XXXX-XXXX-3333 XXXX-XXXX-XXXX-5555", "C/N:XXXX-XXXX-XXXX-3333 XXXX-XXXX-XXXX-5555",
                  "C/N:XXXX-XXXX-XXXX-3333 XXXX-XXXX-XXXX-5555"},
                 {"", "4311-2222-3333-4444 12/28", "卡號:XXXX-XXXX-XXXX-4444 12/28", "", ""},
                 // a character that draws nothing inside the digits hides the card from no cell
                 {"C/N:4311 2222 3333 44\u200B44 18:30", "4111 1111 11\u2060111111", "C/N:XXXX-XXXX-XXXX-4444 18:30",
                  "C/N:XXXX-XXXX-XXXX-4444 18:30", "C/N:XXXX-XXXX-XXXX-4444 18:30"},
                 {"", "4111 1111 11\u2060111111", "卡號:XXXX-XXXX-XXXX-1111", "", ""}};
    for (const auto &c : cells) {
        const QString remark = QString::fromUtf8(c.remark);
        EXPECT_EQ(inv::cardCell(remark, QString::fromUtf8(c.custNo)), QString::fromUtf8(c.cell)) << c.remark;
        EXPECT_EQ(inv::printedRemark(remark), QString::fromUtf8(c.remarkShown)) << c.remark;
        EXPECT_EQ(inv::cardRemarkCell(remark), QString::fromUtf8(c.cardOnly)) << c.remark;
    }
}

// The payment kind is the remark's first three characters as it prints: a card
// there is masked first, so the kind shows none of its digits, and a character
// is never cut (an emoji, a character beyond the BMP, a flag, a letter with its
// mark count one each). A character that draws nothing changes no kind.
TEST(InvoiceKit, PayKindIsCutFromTheMaskedRemarkByWholeCharacters)
{
    const struct {
        const char *remark, *kind;
    } cases[] = {
        // cards of several brands, groupings and marks at the start of a remark
        {"5555.5555.5555.4444 到期 09/27", "XXX"},
        {"4147 2023 1204 3456 王先生訂位", "XXX"},
        {"4311-2222-3333-4444", "XXX"},
        {"3782 822463 10005 王", "XXX"},
        {"3530111333300000", "XXX"},
        {"6212\u30003456\u30007890\u30001232 訂金", "XXX"},
        {"3056-930902-5904", "XXX"},
        {"6011/1111/2222/3331", "XXX"},
        {"6250 9410 0652 8599 123 謝謝", "XXX"},
        {"2221\u20131001\u20130000\u20131129", "XXX"},
        {"４３１１－２２２２－３３３３－４４４４", "XXX"},
        {"卡4311222233334444", "卡XX"},
        {"刷卡 5555 5555 5555 4444", "刷卡 "},
        {"\u200B4147\u200B2023\u200B1204\u200B3456", "XXX"},
        // characters beyond the BMP and joined characters at places 1-3
        {"生日🎂慶生", "生日🎂"},
        {"🎂生日快樂", "🎂生日"},
        {"生🎂日快樂", "生🎂日"},
        {"生日🎂", "生日🎂"},
        {"🎂🎂🎂🎂", "🎂🎂🎂"},
        {"\U00020000\U00020001\U00020002\U00020003", "\U00020000\U00020001\U00020002"},
        {"🇹🇼訂位王先生", "🇹🇼訂位"},
        {"e\u0301cole", "e\u0301co"},
        {"現🎂", "現🎂"},
        // a mark inside "C/" that draws nothing
        {"C\u200B/N:4311222233334444", "信用卡"},
        {"\u2060C/N:4311222233334444", "信用卡"},
        {"C\u2060/", "信用卡"},
        {"複式付款", "複式"},
        {"複\u200B式付款", "複式"},
        {"現金", "現金"},
        {"現金付款", "現金付"},
        {"現金\u200B", "現金"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inv::payKind(QString::fromUtf8(c.remark)), QString::fromUtf8(c.kind)) << c.remark;

    // The card cell is cut by whole characters too.
    const struct {
        const char *remark, *card3, *card5;
    } cards[] = {{"C/N🎂生日", "N🎂生日", "生日"},
                 {"C/🎂🎂ab", "🎂🎂ab", "ab"},
                 {"C/🎂🎂", "", ""},
                 {"C/\U00020000:4311222233334444", "\U00020000:XXXX-XXXX-XXXX-4444", "XXXX-XXXX-XXXX-4444"}};
    for (const auto &c : cards) {
        EXPECT_EQ(inv::cardNumber(QString::fromUtf8(c.remark), 3), QString::fromUtf8(c.card3)) << c.remark;
        EXPECT_EQ(inv::cardNumber(QString::fromUtf8(c.remark), 5), QString::fromUtf8(c.card5)) << c.remark;
    }
}

namespace {

bool holdsLoneSurrogate(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

bool holdsDigit(const QString &s)
{
    for (QChar c : s)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

// Generated remarks that start with 0-2 characters of no figure (emoji among
// them) and then a card of any brand: the kind keeps those characters whole
// and shows no digit of the card, nor half a character. Two mixes: cards in
// their usual grouping with one mark, and cards as clerks type them (other
// groupings, mixed marks, line breaks, full-width digits).
TEST(InvoiceKit, GeneratedRemarksGiveNoCardDigitNorHalfACharacterInTheKind)
{
    namespace rc = qvtest::realistic;
    const QStringList leads = {QString(),          QStringLiteral("卡"),      QStringLiteral("🎂"),
                               QStringLiteral("\U00020000"), QStringLiteral("生日"), QStringLiteral("🎂🎂"),
                               QStringLiteral("刷卡"), QStringLiteral("生🎂"),    QStringLiteral("🇹🇼"),
                               QStringLiteral("\u200B"),    QStringLiteral("e\u0301"), QStringLiteral("付 ")};
    const QStringList tails = {QString(),         QStringLiteral(" 到期 09/27"), QStringLiteral(" 王先生訂位"),
                               QStringLiteral("🎂"), QStringLiteral(" 18:30"),    QStringLiteral(" 6期零利率")};
    for (int mix = 0; mix < 2; ++mix) {
        std::mt19937 gen(20261216 + mix);
        int tried = 0;
        for (int k = 0; k < 3000; ++k) {
            const rc::Brand &b = rc::brands()[gen() % rc::brands().size()];
            const QString digits = rc::issuedNumber(b, b.lengths[gen() % b.lengths.size()], gen);
            QString typed;
            if (mix == 0) {
                const QString mark = rc::cardMarks()[gen() % rc::cardMarks().size()];
                typed = rc::grouped(digits, rc::usualGrouping(int(digits.size())), [&](qsizetype) { return mark; });
            } else {
                typed = rc::typedCard(digits, gen, rc::Typing{20, 30});
            }
            // A card the finder shows whole is no concern of the kind: only remarks whose card is masked count.
            if (MaskCardText(typed) == typed)
                continue;
            ++tried;
            const QString lead = leads[gen() % leads.size()];
            const QString remark = lead + typed + tails[gen() % tails.size()];
            const QString kind = inv::payKind(remark);
            const std::string what = remark.toStdString() + " -> " + kind.toStdString();
            EXPECT_FALSE(holdsDigit(kind)) << what;
            EXPECT_FALSE(holdsLoneSurrogate(kind)) << what;
            EXPECT_TRUE(kind.startsWith(Big5::withoutInvisible(lead).left(kind.size()))) << what;
            EXPECT_EQ(Big5::splitChars(kind, 3).rest, QString()) << what;
        }
        EXPECT_GT(tried, 2500) << "mix " << mix;
    }
}

TEST(InvoiceKit, TakingsFollowTheFirstMatchingCase)
{
    struct Case {
        int n;
        bool split, cardRemark;
        double A, IA, P1, CA, card, cash;
    } cases[] = {
        {1, true, false, 1000, 0, 600, 1000, 600, 400},  // split: CA - P1 + IA
        {1, true, true, 800, 500, 600, 1000, 600, 200},  // split caps the cash at A - P1
        {1, false, true, 1000, 100, 0, 0, 900, 100},     // card less the IA part
        {1, false, false, 1000, 100, 0, 0, 0, 1000},
        {2, false, true, 500, 0, 0, 0, 500, 0},
        {2, true, false, 500, 0, 500, 900, 500, 0},      // A equals P1
        {2, true, false, 400, 0, 500, 900, 0, 400},
    };
    for (const Case &c : cases) {
        const inv::Takings t = inv::splitTakings(c.n, c.split, c.cardRemark, c.A, c.IA, c.P1, c.CA);
        EXPECT_EQ(t.card, c.card) << c.n << c.split << c.cardRemark << c.A;
        EXPECT_EQ(t.cash, c.cash) << c.n << c.split << c.cardRemark << c.A;
    }
}

TEST(InvoiceKit, BlankCountSkipsRowsWithAnEmptyCell)
{
    FlexGrid g(5, 2, 1, 0);
    g.setTextMatrix(1, 0, QStringLiteral("AB12345678"));
    g.setTextMatrix(1, 1, QStringLiteral("AB12345699"));
    g.setTextMatrix(2, 0, QStringLiteral("CD00000001")); // no last number
    g.setTextMatrix(4, 0, QStringLiteral("EF00000007"));
    g.setTextMatrix(4, 1, QStringLiteral("EF00000007"));
    EXPECT_EQ(inv::blankInvoiceCount(g), 23);
}

TEST(InvoiceKit, LookupTakesTheTypedTextAsAPrefixWithQuotesDoubled)
{
    EXPECT_EQ(inv::invoiceLookupSql(QStringLiteral("AB12")),
              QStringLiteral("select OPDate, InvNo, CheckNo, InvAmt, BNo, DelMark,    POSID , Remark, StoreID, FileDate"
                             " From INVOICE  Where InvNo like 'AB12%' Order by InvNo "));
    EXPECT_TRUE(inv::invoiceLookupSql(QStringLiteral(" A'B")).contains(QStringLiteral("like 'A''B%'")));
}

// --- Detail lists -----------------------------------------------------------------------

class DetailList : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
    }
    QString dumpOf(frmVSPBlank *w)
    {
        const QString out = previewDump(w);
        if (w)
            w->close();
        return out;
    }
    void blankRange(const QString &b, const QString &e, int row = 1)
    {
        FlexGrid &g = fmQV0214::instance().fgBlankInv->grid();
        g.setTextMatrix(row, 0, b);
        g.setTextMatrix(row, 1, e);
    }
    void manyInvoices(int n, const QString &pos = QStringLiteral("WS01"), int from = 1)
    {
        for (int k = from; k < from + n; ++k) {
            Inv i;
            i.invNo = QStringLiteral("AB%1").arg(10000000 + k);
            i.checkNo = QStringLiteral("C%1").arg(k, 4, 10, QLatin1Char('0'));
            i.posId = pos;
            i.amt = 100 + k;
            addInvoice(i);
        }
    }
    void mixed()
    {
        const QString day = QStringLiteral("2026/11/05");
        Inv a; // business buyer, card, with untaxed items
        a.invNo = QStringLiteral("AB10000001"), a.checkNo = QStringLiteral("C0001"), a.bno = QStringLiteral("12345678");
        a.amt = 1050, a.remark = QStringLiteral("C/4567890123");
        addInvoice(a);
        addItem(day, QStringLiteral("C0001"), QStringLiteral("NT"), 210);
        addItem(day, QStringLiteral("C0001"), QStringLiteral("IA"), -50);
        Inv b; // business buyer whose untaxed items exceed the amount
        b.invNo = QStringLiteral("AB10000002"), b.checkNo = QStringLiteral("C0002"), b.bno = QStringLiteral("87654321");
        b.amt = 300, b.remark = QStringLiteral("現金");
        addInvoice(b);
        addItem(day, QStringLiteral("C0002"), QStringLiteral("NT"), 500);
        Inv c; // split payment
        c.invNo = QStringLiteral("AB10000003"), c.checkNo = QStringLiteral("C0003"), c.amt = 800;
        c.remark = QStringLiteral("複式付款");
        addInvoice(c);
        addSplitCheck(day, QStringLiteral("C0003"), 500, 800);
        Inv d; // void, non-business, with untaxed items
        d.invNo = QStringLiteral("AB10000004"), d.checkNo = QStringLiteral("C0004"), d.amt = 420, d.delMark = QStringLiteral("X");
        addInvoice(d);
        addItem(day, QStringLiteral("C0004"), QStringLiteral("NT"), 20);
        Inv e; // two invoices on one check, card remark
        e.invNo = QStringLiteral("AB10000005"), e.checkNo = QStringLiteral("C0005"), e.amt = 200, e.remark = QStringLiteral("C/12");
        addInvoice(e);
        e.invNo = QStringLiteral("AB10000006"), e.remark = QStringLiteral("信用卡#;x");
        addInvoice(e);
        Inv f; // no business date: every lookup finds nothing
        f.invNo = QStringLiteral("AB10000007"), f.checkNo = QStringLiteral("C0007"), f.opDate = QVariant();
        f.amt = 630, f.remark = QStringLiteral("卡");
        addInvoice(f);
        addItem(day, QStringLiteral("C0007"), QStringLiteral("NT"), 30);
        blankRange(QStringLiteral("AB10000010"), QStringLiteral("AB10000019"));
        blankRange(QStringLiteral("AB10000030"), QString(), 3);
    }
};

TEST_P(DetailList, NoInvoiceGivesOnePageWithTheBlankCount)
{
    window();
    blankRange(QStringLiteral("AB10000010"), QStringLiteral("AB10000019"));
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_none"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
}

TEST_P(DetailList, FiftyFillOnePageAndFiftyOneBreakOnce)
{
    window();
    manyInvoices(50);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_50"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
    manyInvoices(1, QStringLiteral("WS01"), 51);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_51"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
}

TEST_P(DetailList, PosChangeAtLineFiftyOneBreaksOnce)
{
    window();
    manyInvoices(50);
    manyInvoices(1, QStringLiteral("WS02"), 51);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_51_pos"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
}

TEST_P(DetailList, PosChangeBreaksUnlessNoPageBreakIsTicked)
{
    manyInvoices(2, QString());
    manyInvoices(2, QStringLiteral("WS01"), 3);
    manyInvoices(2, QStringLiteral("WS02"), 5);
    window();
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_pos_break"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
    window(false, true);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_pos_nobreak"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
}

TEST_P(DetailList, KindsOfInvoicesWithAndWithoutCheckNumbers)
{
    window(true);
    mixed();
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_mixed_checkno"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
    window(false);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_mixed"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
}

TEST_P(DetailList, JetStoreLoginLeavesTheDateLiteralsAlone)
{
    window(false);
    mixed();
    gBase.gsDateQuote = QStringLiteral("#");
    QStringList sql;
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_mixed"),
                         dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))));
    ASSERT_FALSE(sql.isEmpty());
    for (const QString &s : sql)
        EXPECT_FALSE(s.contains(u'#')) << s.toStdString();
    EXPECT_EQ(sql.filter(QStringLiteral("Where InvDate = '2026/11/05 00:00:00'")).size(), 1);
}

TEST_P(DetailList, DailyTotalsOverTwoDays)
{
    window(false);
    mixed();
    Inv g;
    g.invNo = QStringLiteral("AB10000020"), g.checkNo = QStringLiteral("C0001"), g.amt = 525;
    g.invDate = g.fileDate = QStringLiteral("2026/11/06");
    g.opDate = QStringLiteral("2026/11/06");
    g.bno = QStringLiteral("11112222");
    addInvoice(g);
    addItem(QStringLiteral("2026/11/06"), QStringLiteral("C0001"), QStringLiteral("NT"), 100);
    qv::test::expectGolden(QStringLiteral("invoice"), QStringLiteral("detail_daily_2days"),
                         dumpOf(fmQV0214::instance().PrintINVDetailD(QStringLiteral("2026/11/05"),
                                                                    QStringLiteral("2026/11/06"))));
}

// The 信用卡號 cell of both forms shows every card of the remark, each masked,
// and keeps what follows a card as written.
TEST_P(DetailList, CardCellMasksEveryCardAndKeepsWhatFollows)
{
    window(false);
    const char *remarks[] = {"C/4311111122223333/4563180024681357", "C/4311-2222-3333-4444 12/28",
                             "C/4563 1800 2468 1357 6期"};
    int k = 1;
    for (const char *r : remarks) {
        Inv i;
        i.invNo = QStringLiteral("AB1000000%1").arg(k);
        i.checkNo = QStringLiteral("C000%1").arg(k++);
        i.amt = 100;
        i.remark = QString::fromUtf8(r);
        addInvoice(i);
    }
    const QStringList cells = {"XXXX-XXXX-XXXX-3333/XXXX-XXXX-XXXX-1357", "XXXX-XXXX-XXXX-4444 12/28",
                               QStringLiteral("XXXX-XXXX-XXXX-1357 6期")};
    const QString dumps[] = {dumpOf(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05"))),
                             dumpOf(fmQV0214::instance().PrintINVDetailD(QStringLiteral("2026/11/05"),
                                                                         QStringLiteral("2026/11/05")))};
    for (const QString &dump : dumps) {
        // the page cell wraps at its width; the export grid holds it in one piece
        const QString page = QString(dump).remove(QStringLiteral("\\n"));
        for (const QString &cell : cells) {
            EXPECT_TRUE(page.contains(u'"' + cell + u'"')) << cell.toStdString() << "\n" << dump.toStdString();
            EXPECT_TRUE(dump.contains(QStringLiteral(",信用卡,") + cell + u',')) << cell.toStdString();
        }
    }
}

// 結帳別 of both forms as the preview, the PDF, the CSV and the Excel file hold
// it: a card at the start of a remark shows none of its digits; a character
// Big5 has no form for is kept whole, and the CSV's refusal names it by its
// own code.
TEST_P(DetailList, PayKindShowsNoCardDigitNorHalfACharacterInAnyOutput)
{
    window(false);
    const struct {
        const char *remark, *kind;
    } cases[] = {{"5555.5555.5555.4444 到期 09/27", "XXX"},
                 {"4147 2023 1204 3456 王先生訂位", "XXX"},
                 {"3782-822463-10005", "XXX"},
                 {"卡4311222233334444", "卡XX"},
                 {"C\u200B/N:4311222233334444", "信用卡"},
                 {"複式付款", "複式"},
                 {"現金", "現金"}};
    int k = 0;
    for (const auto &c : cases) {
        Inv i;
        i.invNo = QStringLiteral("AB1000000%1").arg(++k);
        i.checkNo = QStringLiteral("C000%1").arg(k);
        i.remark = QString::fromUtf8(c.remark);
        addInvoice(i);
    }
    const QString birthday = QStringLiteral("AB10000009");
    auto kindsOf = [](frmVSPBlank *w) {
        QMap<QString, QString> kinds;
        for (int r = 0; r < w->fgList().rows(); ++r)
            if (w->fgList().textMatrix(r, 0).startsWith(QLatin1String("AB")))
                kinds[w->fgList().textMatrix(r, 0)] = w->fgList().textMatrix(r, 7);
        return kinds;
    };
    auto pdfText = [this](frmVSPBlank *w) {
        const QString pdf = dir->file(QStringLiteral("list.pdf"));
        EXPECT_TRUE(w->vsp().exportPdf(pdf)) << w->vsp().lastError().toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    using Print = frmVSPBlank *(fmQV0214::*)(const QVariant &, const QVariant &);
    for (Print print : {&fmQV0214::PrintINVDetail, &fmQV0214::PrintINVDetailD}) {
        // Cards and plain kinds: every output is written.
        frmVSPBlank *w = (fmQV0214::instance().*print)(QStringLiteral("2026/11/05"), QStringLiteral("2026/11/05"));
        ASSERT_NE(w, nullptr);
        const auto kinds = kindsOf(w);
        for (int n = 0; n < k; ++n)
            EXPECT_EQ(kinds.value(QStringLiteral("AB1000000%1").arg(n + 1)), QString::fromUtf8(cases[n].kind))
                << cases[n].remark;
        const QString pdf = pdfText(w);
        const QString dump = dumpOf(w);
        const QString csv = dump.mid(dump.indexOf(QStringLiteral("--- CSV ---")));
        for (const auto &c : cases)
            EXPECT_TRUE(csv.contains(u',' + QString::fromUtf8(c.kind) + u',')) << c.kind << "\n" << csv.toStdString();
        for (const QString &out : {dump, pdf})
            for (const char *digits : {"555", "414", "378", "4311"})
                EXPECT_FALSE(out.contains(QLatin1String(digits))) << digits << "\n" << out.toStdString();

        // A remark with an emoji among its first three characters.
        Inv b;
        b.invNo = birthday, b.checkNo = QStringLiteral("C0009"), b.remark = QStringLiteral("生日🎂慶生");
        addInvoice(b);
        qvtest::ScriptedPrompt prompts;
        w = (fmQV0214::instance().*print)(QStringLiteral("2026/11/05"), QStringLiteral("2026/11/05"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(kindsOf(w).value(birthday), QStringLiteral("生日🎂"));
        EXPECT_TRUE(w->vsp().dump().contains(QStringLiteral("\"生日🎂\"")));
        EXPECT_FALSE(pdfText(w).contains(QChar(0xFFFD)));
        const QString xlsx = dir->file(QStringLiteral("list.xlsx"));
        w->Save2XLS(w->fgList(), xlsx);
        bool inSheet = false;
        for (const QStringList &row : qvtest::readSheet(xlsx))
            if (row.value(0) == birthday) {
                inSheet = true;
                EXPECT_EQ(row.value(7), QStringLiteral("生日🎂"));
            }
        EXPECT_TRUE(inSheet);
        w->SaveCSV(dir->path(), QStringLiteral("refused"));
        EXPECT_FALSE(QFile::exists(dir->file(QStringLiteral("refused.CSV"))));
        ASSERT_EQ(prompts.messages().size(), 1);
        const QString msg = prompts.messages().first().text;
        EXPECT_TRUE(msg.contains(QStringLiteral("發票號碼 AB10000009, 結帳別: U+1F382"))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("U+FFFD"))) << msg.toStdString();
        w->close();
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM INVOICE WHERE InvNo = 'AB10000009'"));
    }
}

// Both forms take an invoice's tax-free items from its own business day only, and a
// void's tax-free items lower no untaxed base (its gross is in no sum either).
TEST_P(DetailList, TaxFreeItemsOfTheInvoiceDayAndNotOfAVoid)
{
    Inv a;
    a.invNo = QStringLiteral("AB10000001"), a.checkNo = QStringLiteral("C0001"), a.amt = 1050;
    addInvoice(a);
    // The bill number comes again the next day, with tax-free items of its own.
    addItem(QStringLiteral("2026/11/06"), QStringLiteral("C0001"), QStringLiteral("NT"), 210);
    Inv v;
    v.invNo = QStringLiteral("AB10000002"), v.checkNo = QStringLiteral("C0002"), v.amt = 420;
    v.delMark = QStringLiteral("X");
    addInvoice(v);
    addItem(QStringLiteral("2026/11/05"), QStringLiteral("C0002"), QStringLiteral("NT"), 100);

    struct Case {
        const inv::InvDetailProfile &profile;
        const char *runRow;
    } cases[] = {{inv::InvDetailProfile::period(), "本期總計#1#1#0#0#0#1000#50#1050#0;"},
                 {inv::InvDetailProfile::daily(), "本日總計#1#1#0#0#0#1000#50#1050#0;"}};
    for (const Case &c : cases) {
        QStringList lines;
        frmVSPBlank w;
        inv::InvDetailInputs in;
        in.dateB = QStringLiteral("2026/11/05");
        inv::InvDetailReport(gADO.gcnHQ, w.vsp(), [&lines](const QString &l) { lines << l; }).build(c.profile, in);
        EXPECT_TRUE(lines.contains(QStringLiteral("本頁總計#1#1#0#0#0#1000#50#1050#0;")))
            << c.profile.procName.toStdString() << "\n" << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.runRow))) << c.profile.procName.toStdString();
    }
}

TEST_P(DetailList, FailingQueryIsReportedAndShowsNoPreview)
{
    window();
    qvtest::ScriptedPrompt prompts;
    gADO.gcnHQ.execute(QStringLiteral("DROP TABLE INVOICE"));
    EXPECT_EQ(fmQV0214::instance().PrintINVDetail(QStringLiteral("2026/11/05")), nullptr);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(errText().contains(QStringLiteral("PrintINVdetail")));
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailList, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
