// The barcode composer's kinds and check digit, and symbols drawn through the
// page model and read back bar by bar.
#include "core/AppError.h"
#include "platform/PrintDoc.h"
#include "receipt/BarcodeComposer.h"
#include "receipt/PaymentBarcodePage.h"
#include "support/QStringPrinter.h"

#include <QImage>

#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds composer input in the aggregate order: code, amount, bill number, a fixed date and a POS
// id. The POS id defaults to POS01.
BarcodeValues values(const QString &code, const QVariant &amount, const QVariant &checkNo,
                     const QString &posId = QStringLiteral("POS01"))
{
    return {code, amount, checkNo, QStringLiteral("2026/11/15"), posId};
}

// One row of the composer table test. An empty tooLong list means only that no symbol may be
// flagged; a non-empty list is compared symbol by symbol.
struct KindCase {
    const char *name;
    const char *kind;
    const char *code;
    QVariant amount;
    QVariant checkNo;
    const char *posId;
    QStringList data;       // symbols in print order
    QList<bool> tooLong;    // per symbol; empty = none
};

// gtest prints this name in failure messages instead of the struct's raw bytes.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

class PaymentKinds : public ::testing::TestWithParam<KindCase> {};

// Composes with the payment-screen table. Every symbol must be Code 39, the data must match in
// print order, and the amount-too-long flags are checked as described for tooLong.
TEST_P(PaymentKinds, ComposeTheSymbolData)
{
    const KindCase &c = GetParam();
    const auto symbols = BarcodeComposer::paymentScreen().compose(
        QString::fromUtf8(c.kind), values(QString::fromUtf8(c.code), c.amount, c.checkNo, QString::fromUtf8(c.posId)));
    QStringList data;
    QList<bool> tooLong;
    bool anyTooLong = false;
    for (const ComposedBarcode &s : symbols) {
        EXPECT_EQ(s.symbology, BarcodeSymbology::Code39);
        data << s.data;
        tooLong << s.amountTooLong;
        anyTooLong |= s.amountTooLong;
    }
    EXPECT_EQ(data, c.data);
    if (c.tooLong.isEmpty())
        EXPECT_FALSE(anyTooLong);
    else
        EXPECT_EQ(tooLong, c.tooLong);
}

// The case names become the test names. CS5 composes one symbol and the other kinds two. A
// lower-case, unknown or empty kind composes none. In the cases with an over-long amount only the
// first symbol is flagged.
INSTANTIATE_TEST_SUITE_P(
    Table, PaymentKinds,
    ::testing::Values(
        // Code 123456789 and amount 350: S odd 29, S even 25, check digit 4.
        KindCase{"WorkedExample", "CS4", "123456789", 350, "261115-0042", "POS01",
                 {"12345678901000350004", "2611150100000042"}, {}},
        // A "P" moves the tail to character 9; a tail that starts with "-" loses it.
        KindCase{"BillNumberWithP", "CS4", "123456789", 350, "P01-2611-000123", "POS01",
                 {"12345678901000350004", "2611150100000123"}, {}},
        // A lower-case "p" is no "P": the tail starts at character 7 ("11-000123").
        KindCase{"LowerCasePInBill", "CS4", "123456789", 350, "p01-2611-000123", "POS01",
                 {"12345678901000350004", "2611150100000011"}, {}},
        KindCase{"ShortBillNumber", "CS4", "123456789", 350, "12345", "POS01",
                 {"12345678901000350004", "2611150100000000"}, {}},
        KindCase{"TailStartingWithLetterThenNoDigits", "CS2", "123456789", 350, "261115AB", "POS01",
                 {"12345678901000350004", "2611150100000000"}, {}},
        KindCase{"TailLongerThanItsField", "CS2", "123456789", 350, "261115-1234567890", "POS01",
                 {"12345678901000350004", "2611150112345678"}, {}},
        KindCase{"OneCharacterPosId", "CS4", "123456789", 350, "261115-0042", "7",
                 {"12345678901000350004", "261115700000042"}, {}},
        KindCase{"SettingWithoutCode", "CS4", "", 350, "261115-0042", "POS01",
                 {"00000000001000350001", "2611150100000042"}, {}},
        KindCase{"Cs3CodeCutToFour", "CS3", "12345", 350, "261115-0042", "POS01",
                 {"123401000350001", "2611150100000042"}, {}},
        // Letters in the code count 0 for the check digit.
        KindCase{"Cs3LettersInCode", "CS3", "ABCDEF", 350, "261115-0042", "POS01",
                 {"ABCD01000350001", "2611150100000042"}, {}},
        KindCase{"Cs4CodeCutToNine", "CS4", "1234567890123", 350, "261115-0042", "POS01",
                 {"12345678901000350004", "2611150100000042"}, {}},
        // An amount with decimals keeps its decimal point.
        KindCase{"AmountWithDecimals", "CS4", "1234", 350.5, "261115-0042", "POS01",
                 {"000001234010350.5006", "2611150100000042"}, {}},
        KindCase{"Cs6", "CS6", "12", 345, "P01-23", "POS01",
                 {"A+00012100003450001", "K+000000000000001023"}, {}},
        KindCase{"Cs6CodeAndBillCut", "CS6", "1234567", 345, "P2026111500000000123", "POS01",
                 {"A+12345100003450001", "K+020261115000000001"}, {}},
        KindCase{"Cs5Padded", "CS5", "", 7, QVariant(), "POS01", {"0007"}, {}},
        KindCase{"Cs5Grows", "CS5", "", 12345, QVariant(), "POS01", {"12345"}, {}},
        KindCase{"Cs5RoundsHalfAwayFromZero", "CS5", "", 2.5, QVariant(), "POS01", {"0003"}, {}},
        // The mended fault: the amount in 7 places would read 1234567.
        KindCase{"Cs6AmountLongerThanField", "CS6", "12", 12345678, "P01-23", "POS01",
                 {"A+00012112345670001", "K+000000000000001023"}, {true, false}},
        KindCase{"Cs4AmountLongerThanField", "CS4", "1", 1234567, "261115-0042", "POS01",
                 {"00000000101123456005", "2611150100000042"}, {true, false}},
        KindCase{"Cs4AmountJustFits", "CS4", "1", 123456, "261115-0042", "POS01",
                 {"00000000101123456005", "2611150100000042"}, {false, false}},
        KindCase{"LowerCaseKind", "cs4", "123456789", 350, "261115-0042", "POS01", {}, {}},
        KindCase{"UnknownKind", "CS9", "123456789", 350, "261115-0042", "POS01", {}, {}},
        KindCase{"EmptyKind", "", "", 350, "261115-0042", "POS01", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each expected digit equals the absolute difference of the odd-place and even-place digit sums.
// "91": 9 − 1 = 8. "A9": the letter counts 0, and |0 − 9| = 9. "01230100098000": |10 − 14| = 4. An
// empty string gives '0'.
TEST(BarcodeComposer, CheckDigitIsTheDifferenceOfOddAndEvenPlaces)
{
    EXPECT_EQ(differenceCheckDigit(u"1234567890100035000"), u'4');
    EXPECT_EQ(differenceCheckDigit(u"01230100098000"), u'4');      // S odd 10, S even 14
    EXPECT_EQ(differenceCheckDigit(u"0000001230100045600"), u'8'); // S odd 15, S even 7
    EXPECT_EQ(differenceCheckDigit(u"A9"), u'9');                  // a letter counts 0
    EXPECT_EQ(differenceCheckDigit(u""), u'0');
    EXPECT_EQ(differenceCheckDigit(u"91"), u'8');
}

// A setting splits at its dash into kind and code. "CS5" has no dash, so the whole setting is the
// kind and the code is empty. "CS" comes back unchanged as the kind.
TEST(BarcodeComposer, SettingSplitsIntoKindAndCode)
{
    QString kind, code;
    BarcodeComposer::splitSetting(QStringLiteral("CS4-123456789"), kind, code);
    EXPECT_EQ(kind, "CS4");
    EXPECT_EQ(code, "123456789");
    BarcodeComposer::splitSetting(QStringLiteral("CS5"), kind, code);
    EXPECT_EQ(kind, "CS5");
    EXPECT_EQ(code, "");
    BarcodeComposer::splitSetting(QStringLiteral("CS"), kind, code);
    EXPECT_EQ(kind, "CS");
}

// A null bill number makes compose throw AppError for CS6, CS4, CS3 and CS2, but not for CS5.
TEST(BarcodeComposer, BillNumberIsNeededByEveryKindButCs5)
{
    const BarcodeComposer &c = BarcodeComposer::paymentScreen();
    for (const char *kind : {"CS6", "CS4", "CS3", "CS2"})
        EXPECT_THROW(c.compose(QString::fromLatin1(kind), values("1", 350, QVariant())), AppError) << kind;
    EXPECT_NO_THROW(c.compose(QStringLiteral("CS5"), values("1", 350, QVariant())));
}

// A composer built from its own table knows only that table's kinds. CSA gives the literal "AMT"
// followed by the amount rounded into four places (350 becomes "0350"). CS4 is not in that table
// and gives nothing.
TEST(BarcodeComposer, AFormKeepsItsOwnTable)
{
    // Another form's row: same fields, its own layout.
    const BarcodeComposer other({{QStringLiteral("CSA"),
                                  {{BarcodeSymbology::Code39,
                                    {BarcodeField::literal("AMT"), BarcodeField::amountRounded(4)}}}}});
    const auto s = other.compose(QStringLiteral("CSA"), values("", 350, QVariant()));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].data, "AMT0350");
    EXPECT_TRUE(other.compose(QStringLiteral("CS4"), values("", 350, "1")).empty());
}

// ---- drawn symbols read back ----------------------------------------------------------

// Code 39: five bars and four spaces a character, three of them wide; the
// bars say which of ten in a group, the wide space which group.
QChar code39Char(const QString &pattern)
{
    // bars[m] picks the member within a group and spaces[g] picks the group; groups[g][m] is then
    // the character.
    static const char *bars[] = {"10001", "01001", "11000", "00101", "10100",
                                 "01100", "00011", "10010", "01010", "00110"};
    static const char *spaces[] = {"0100", "0010", "0001", "1000"};
    static const char *groups[] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
    QString b, s;
    // The nine widths alternate bar, space, bar and so on, so the even positions hold the five
    // bars and the odd positions the four spaces.
    for (int i = 0; i < 9; ++i)
        (i % 2 == 0 ? b : s) += pattern[i];
    // All-narrow bars mark one of the four special characters. The single narrow space among the
    // four decides which one; any other space pattern gives '?'.
    if (b == "00000") {
        const QStringList special = {"1110", "1101", "1011", "0111"};
        const int k = int(special.indexOf(s));
        return k < 0 ? QChar(u'?') : QChar(QLatin1Char("$/+%"[k]));
    }
    for (int g = 0; g < 4; ++g)
        if (s == QLatin1String(spaces[g]))
            for (int m = 0; m < 10; ++m)
                if (b == QLatin1String(bars[m]))
                    return QChar(QLatin1Char(groups[g][m]));
    // An unmatched pattern gives '?', so a misread shows up in the compared string instead of
    // being dropped.
    return u'?';
}

// Reads one pixel row across a symbol: run lengths of dark and light, nine
// elements a character and a gap between characters.
QString readCode39(const QImage &img, int y, int x0, int x1)
{
    std::vector<int> runs;
    bool dark = false, started = false;
    int len = 0;
    // The scan is clamped to the image. A pixel counts as dark when its gray value is below 128.
    for (int x = qMax(0, x0); x < qMin(img.width(), x1); ++x) {
        const bool d = qGray(img.pixel(x, y)) < 128;
        // Light pixels before the first bar are skipped, so runs[0] is always a bar.
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
        }
        if (d == dark) {
            ++len;
        } else {
            runs.push_back(len);
            dark = d;
            len = 1;
        }
    }
    // The last run is kept only if it is dark; trailing light space is dropped.
    if (started && dark)
        runs.push_back(len);
    QString text;
    // Each character takes nine runs, and the step of ten skips the gap that follows it. A final
    // group shorter than nine runs is ignored.
    for (size_t i = 0; i + 9 <= runs.size(); i += 10) {
        std::vector<int> w(runs.begin() + long(i), runs.begin() + long(i) + 9);
        std::vector<int> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        // The threshold lies between the 6th and 7th smallest widths. Widths of six 3s and three
        // 9s give (3 + 9) / 2 = 6, so only the three 9s read as wide.
        const int threshold = (sorted[5] + sorted[6]) / 2; // the three widest are wide
        QString pattern;
        for (int v : w)
            pattern += v > threshold ? u'1' : u'0';
        text += code39Char(pattern);
    }
    return text;
}

// A CS4 page is drawn on landscape A4 and rendered at 300 dpi. The middle pixel row of each
// barcode item is then read. The results include the start and stop '*'.
TEST(BarcodeDrawing, Cs4SymbolsReadBackAsTheirData)
{
    PrintDoc doc;
    doc.setMetrics(TextMetrics::fixed());
    doc.setPaperSize(QPageSize(QPageSize::A4));
    doc.setOrientation(PageOrientation::Landscape);
    PaymentBarcodeArgs args;
    args.fontSize = 25;
    args.setting = QStringLiteral("CS4-123456789");
    args.amount = 350;
    args.checkNo = QStringLiteral("261115-0042");
    args.today = QStringLiteral("2026/11/15");
    args.posId = QStringLiteral("POS01");
    PaymentBarcodePage::draw(doc, args);
    ASSERT_EQ(doc.pageCount(), 1);

    const double dpi = 300;
    const QImage img = doc.pageImage(1, dpi);
    QStringList read;
    for (const PrintItem &it : doc.pages()[0].items) {
        if (it.kind != PrintItem::Kind::Barcode)
            continue;
        // Twips to pixels at 300 dpi: 300/1440, so 1440 twips become 300 px. Five pixels of slack
        // on each side keep the edge bars inside the scan.
        const double s = dpi / 1440.0;
        const int y = qRound((it.y + it.h / 2.0) * s);
        read << readCode39(img, y, qRound(it.x * s) - 5, qRound((it.x + it.w) * s) + 5);
    }
    EXPECT_EQ(read, QStringList({"*12345678901000350004*", "*2611150100000042*"}));
}

// A barcode paragraph takes one line of the current font. At 10 points that is 200 twips, so y
// goes from 1200 to 1400 and x returns to the 1000 margin. The drawBarcode numbers (3000, 3500,
// 2000, 3000) come out in the dump as 2000,3000 -> 3000,3500.
TEST(BarcodeDrawing, BarcodeItemTakesALineOfItsFontAndDumps)
{
    PrintDoc doc;
    doc.setMetrics(TextMetrics::fixed());
    doc.setPaperSize(QPageSize(QPageSize::A4));
    doc.setMarginLeft(1000);
    doc.startDoc();
    doc.setCurrentY(1200);
    doc.setFontSize(10); // em 200 twips
    ASSERT_TRUE(doc.barcodeParagraph(BarcodeSymbology::Code39, QStringLiteral("A+1")));
    EXPECT_EQ(doc.currentY(), 1400);
    EXPECT_EQ(doc.currentX(), 1000);
    ASSERT_TRUE(doc.drawBarcode(BarcodeSymbology::Code39, QStringLiteral("12"), 3000, 3500, 2000, 3000));
    // Data Code 39 cannot carry draws nothing and says why.
    EXPECT_FALSE(doc.barcodeParagraph(BarcodeSymbology::Code39, QStringLiteral("ab")));
    EXPECT_TRUE(doc.lastError().contains("ab"));
    // A '*', Chinese text or empty data fails as well, and none of these failures adds an item to
    // the dump.
    EXPECT_FALSE(doc.drawBarcode(BarcodeSymbology::Code39, QStringLiteral("A*B"), 0, 0, 10, 10));
    EXPECT_FALSE(doc.drawBarcode(BarcodeSymbology::Code39, QStringLiteral("金額"), 0, 0, 10, 10));
    EXPECT_FALSE(doc.drawBarcode(BarcodeSymbology::Code39, QString(), 0, 0, 10, 10));
    doc.endDoc();
    EXPECT_EQ(doc.dump(), QStringLiteral("DOCUMENT pages=1 page=11906x16838 metrics=fixed\n"
                                         "PAGE 1/1\n"
                                         "  BARCODE code39 1000,1200 -> 2000,1400 \"A+1\"\n"
                                         "  BARCODE code39 2000,3000 -> 3000,3500 \"12\"\n"));
}

// All 43 carried characters, plus a start and a stop character, give 45 × 5 bars. Every bar
// rectangle stays within 0 to 1 across.
TEST(BarcodeDrawing, EveryCode39CharacterIsCarried)
{
    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%");
    EXPECT_TRUE(BarcodeBars::code39CanCarry(all));
    const BarcodeBars bars = BarcodeBars::encode(BarcodeSymbology::Code39, all);
    // Start, 43 characters and stop, five bars each.
    EXPECT_EQ(bars.bars.size(), size_t(45 * 5));
    for (const QRectF &r : bars.bars) {
        EXPECT_GE(r.left(), 0.0);
        EXPECT_LE(r.right(), 1.0 + 1e-6);
    }
}

} // namespace
