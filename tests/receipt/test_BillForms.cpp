// Every bill form of the receipt window on the demo bills, as the tests keep
// them (db/demo_bills.sql) and as the demo sells them (its sold script on top):
// the card number is never printed whole, and the amount lines of the totals
// block add up to the printed total; a name Big5 cannot carry whole prints
// each of its characters once.
#include "ReceiptFixture.h"
#include "support/HeldElsewhere.h"

#include "core/basBaseSql.h"
#include "platform/Big5.h"
#include "platform/PrinterCatalog.h"
#include "platform/UserSettings.h"
#include "support/CardCases.h"

#include <QRegularExpression>

using namespace qv;

namespace {

const QString kCard = QStringLiteral("4311222233334444");
const QString kMasked = QStringLiteral("[XXXX-XXXX-XXXX-4444]");
// The bill on several payments signs with a card; the company's bill with its own account.
const QString kSignCard = QStringLiteral("5520111122223333");
const QString kCompanyAccount = QStringLiteral("HQ-ACCOUNT-00123");
const char *kCards = "UPDATE OCHECK SET CustNO = '5520111122223333' WHERE CheckNo = '261130-9004';"
                     "UPDATE OCHECK SET CustNO = 'HQ-ACCOUNT-00123' WHERE CheckNo = '261130-9003';";
const QString kDeductCap = QStringLiteral("儲值扣款");

QString soldSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/tools/receiptdemo/demo_bills_sold.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ESC/POS bytes as the printed text lines: the commands the bills send dropped.
QStringList escLines(const QByteArray &b)
{
    QByteArray text;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const uchar c = uchar(b[i]);
        const auto next = [&](qsizetype k) { return i + k < b.size() ? uchar(b[i + k]) : uchar(0); };
        if (c == 27) { // ESC
            const uchar cmd = next(1);
            i += cmd == '@' || cmd == 'i' || cmd == 'm' || cmd == '2' ? 1 : cmd == 'p' ? 4 : 2;
        } else if (c == 28) { // FS
            const uchar cmd = next(1);
            i += cmd == 'S' || cmd == 'p' ? 3 : cmd == '&' || cmd == '.' ? 1 : 2;
        } else if (c == 29) { // GS
            const uchar cmd = next(1);
            if (cmd == '(') { // GS ( k pL pH data
                i += 4 + next(3) + 256 * next(4);
            } else if (cmd == 'k') { // GS k m: NUL-ended data (m up to 6), else its length byte
                const uchar m = next(2);
                if (m <= 6) {
                    i += 3;
                    while (i < b.size() && b[i] != 0)
                        ++i;
                } else {
                    i += 3 + next(3);
                }
            } else {
                i += cmd == 'V' && (next(2) == 65 || next(2) == 66) ? 3 : 2;
            }
        } else if (c == '\n' || c >= 32) {
            text.append(char(c));
        }
    }
    QStringList lines;
    for (const QByteArray &l : text.split('\n'))
        lines << Big5::decode(l);
    return lines;
}

// A page dump as its printed lines: each item's quoted texts joined by a blank.
QStringList pageLines(const QString &dump)
{
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList lines;
    for (const QString &l : dump.split(u'\n')) {
        QStringList cells;
        for (auto m = quoted.globalMatch(l); m.hasNext();)
            cells << m.next().captured(1);
        if (!cells.isEmpty())
            lines << cells.join(u' ');
    }
    return lines;
}

double amountOf(const QString &t)
{
    QString n = t;
    return n.remove(u',').toDouble();
}

// The totals block read back from the printed lines: from the total line up,
// every amount line is summed until the first line that is no part of the
// block (the rule or the count line under the items). Balances and the
// amount-due subtotal are shown, not added; an unsigned member-card deduction
// (and the classic bill's unsigned discount) is taken off.
struct TotalsCheck {
    bool found = false;
    double total = 0, sum = 0;
    QStringList addends;
};

TotalsCheck addUp(const QStringList &lines, const QRegularExpression &totalLine, const QStringList &takenOff)
{
    static const QRegularExpression amountLine(QStringLiteral(
        "^\\s*(.*?[^\\d\\s])\\s+(-?[\\d,]+(?:\\.\\d+)?)\\s*元?\\s*(?:<[^>]*>)?\\s*(?:, 餘額: [\\d,]+)?\\s*$"));
    static const QRegularExpression shownOnly(
        QStringLiteral("^\\s*(餘額|加值後餘額|應收金額|合計:)|^\\s*-{20,}\\s*$|^\\s*$"));
    TotalsCheck c;
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i) {
        const auto m = totalLine.match(lines[i]);
        if (m.hasMatch()) {
            at = i;
            c.total = amountOf(m.captured(1));
        }
    }
    if (at < 0)
        return c;
    c.found = true;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QString &l = lines[i];
        if (shownOnly.match(l).hasMatch())
            continue;
        const auto m = amountLine.match(l);
        if (!m.hasMatch())
            break;
        double v = amountOf(m.captured(2));
        if (v > 0 && takenOff.contains(m.captured(1).trimmed()))
            v = -v;
        c.sum += v;
        c.addends.prepend(l.trimmed());
    }
    return c;
}

enum class Out { Port, Driver, Page };

struct Form {
    const char *name;
    Out out;
    bool sign;         // a signature line under the payments
    const char *total; // the total line, its amount captured
    std::function<QVariant(frmTM88II &, const QString &checkNo)> print;
};

} // namespace

class BillForms : public qvtest::PageBillTest {
protected:
    QStringList printedLines(Out out) const
    {
        if (out == Out::Port)
            return escLines(port.bytes());
        if (out == Out::Driver)
            return escLines(raw.sentBytes());
        return printed.isEmpty() ? QStringList() : pageLines(printed.last());
    }

    // Every bill form of the window, on the port, the driver or the page printer.
    static std::vector<Form> allForms()
    {
        const char *kPrinterName = kPrinter;
        return {
            {"TM_LPTCheck", Out::Port, true, "總金額: ([-\\d,]+)元",
             [](frmTM88II &w, const QString &n) { return w.TM_LPTCheck("LPT1", n); }},
            {"TM_LPTCheckINV", Out::Port, true, "總金額: ([-\\d,]+)元",
             [](frmTM88II &w, const QString &n) { return w.TM_LPTCheckINV("LPT1", n); }},
            {"TM_LPTCheckENG", Out::Port, false, "Total: ([-\\d,]+)",
             [](frmTM88II &w, const QString &n) { return w.TM_LPTCheckENG("LPT1", n); }},
            {"PrintCheckKoruS", Out::Driver, true, "合計:([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) {
                 return w.PrintCheckKoruS(BillCall {kPrinterName, n, false, QVariant(), QString()});
             }},
            {"PrintCheckVSPDC", Out::Driver, true, "總金額: ?([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheckVSPDC(kPrinterName, n, QVariant(), QVariant()); }},
            {"PrintCheckBarCode", Out::Driver, true, "總金額: ?([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) {
                 return w.PrintCheckBarCode(kPrinterName, n, QVariant(), QVariant());
             }},
            {"PrintCheckS1", Out::Page, true, "^結帳額: ([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheckS1(kPrinterName, n, false); }},
            {"PrintCheck", Out::Page, false, "^結帳金額: ([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheck(kPrinterName, n, false); }},
            {"PrintCheckS1INV", Out::Page, true, "^結帳額: ([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV(kPrinterName, n, false); }},
            {"PrintCheckS1INV_S", Out::Page, true, "^結帳額: ([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV_S(kPrinterName, n, false); }},
            {"PrintCheckS1_NF", Out::Page, true, "^結帳額: ([-\\d,]+)元",
             [kPrinterName](frmTM88II &w, const QString &n) { return w.PrintCheckS1_NF(kPrinterName, n); }},
        };
    }
};

TEST_P(BillForms, EveryFormMasksTheCardAndAddsUpItsTotals)
{
    const std::vector<Form> forms = allForms();
    // The bill 261130-9005 of the port fixture is left out: its total is wider than its lines on purpose.
    const char *bills[] = {"261130-9001", "2611309002", "261130-9003", "261130-9004"};
    const QStringList takenOff = {kDeductCap + u':', QStringLiteral("VIP Card:"), QStringLiteral("折扣額:")};

    for (bool sold : {false, true}) {
        SCOPED_TRACE(sold ? "as the demo sells them" : "as the tests keep them");
        if (sold) {
            const QString script = soldSql();
            ASSERT_FALSE(script.isEmpty());
            gADO.gcnHQ.runScript(script);
        }
        gADO.gcnHQ.runScript(QString::fromLatin1(kCards));
        for (bool summed : {false, true}) {
            // summed: the summed listing, the count and amount-due lines, the member's balances
            SCOPED_TRACE(summed ? "summed, with balances" : "plain");
            UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1-%2.ini").arg(int(sold)).arg(int(summed))));
            if (summed) {
                reg("chkPrintSalesTotal", "Y");
                reg("chkCountItem", "Y", "WS");
            }
            for (const Form &f : forms) {
                for (const char *no : bills) {
                    SCOPED_TRACE(std::string(f.name) + " " + no);
                    unloadWindow(); // the settings are read when the window loads
                    resetShopOptions();
                    gShop.gsTailText = QStringLiteral("歡迎再度光臨");
                    gShop.gvDeductCap = kDeductCap;
                    if (summed) {
                        gShop.gvSumOrderItems = "Y";
                        gShop.gvVCardType = "4";
                    }
                    port.clear();
                    raw.clear();
                    printed.clear();
                    ASSERT_TRUE(f.print(win(), QString::fromLatin1(no)).toBool());
                    EXPECT_TRUE(prompt.messages().isEmpty());
                    const QStringList lines = printedLines(f.out);
                    const QString all = lines.join(u'\n');

                    // no card number printed whole: no run of 13 digits or more anywhere on the bill
                    EXPECT_FALSE(all.contains(kCard)) << all.toStdString();
                    EXPECT_FALSE(all.contains(kSignCard)) << all.toStdString();
                    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\d{13,}")))) << all.toStdString();
                    if (QLatin1String(no) == QLatin1String("261130-9001") && QLatin1String(f.name) != QLatin1String("PrintCheck"))
                        EXPECT_TRUE(all.contains(kMasked)) << all.toStdString();
                    // the signature line shows the card as the head does; the company's account whole
                    const QString sign = QLatin1String(no) == QLatin1String("261130-9004")
                                             ? QStringLiteral("SIGN:[XXXX-XXXX-XXXX-3333]")
                                         : QLatin1String(no) == QLatin1String("261130-9003")
                                             ? QStringLiteral("SIGN:[") + kCompanyAccount + u']'
                                             : QString();
                    EXPECT_EQ(!sign.isEmpty() && f.sign, all.contains(QStringLiteral("SIGN:"))) << all.toStdString();
                    if (!sign.isEmpty() && f.sign)
                        EXPECT_TRUE(all.contains(sign)) << all.toStdString();

                    const TotalsCheck c = addUp(lines, QRegularExpression(QString::fromUtf8(f.total)), takenOff);
                    ASSERT_TRUE(c.found) << all.toStdString();
                    EXPECT_FALSE(c.addends.isEmpty()) << all.toStdString();
                    EXPECT_EQ(c.sum, c.total) << c.addends.join(u'\n').toStdString();
                }
            }
        }
    }
}

// The window's print settings come from the parameters. When they cannot be
// read as the window loads (the table gone under another name, or locked by
// another session) they are not taken as unset: no form prints anything with
// them, the failure is said once. The next call after the cause is gone
// reads them and prints, without the window being loaded again.
TEST_P(BillForms, NoFormPrintsWithSettingsItCouldNotRead)
{
    DbParams p = db->params();
    p.busyTimeoutMs = 300;
    ASSERT_TRUE(OpenHQWith(p, false, false));
    std::unique_ptr<qvtest::HeldElsewhere> hold;
    std::unique_ptr<qvtest::LoginOfItsOwn> login;
    const auto troubles = qvtest::paramTableTroubles(gADO.gcnHQ, p, hold, login);
    for (const auto &t : troubles) {
        for (const Form &f : allForms()) {
            SCOPED_TRACE(std::string(t.name) + ", " + f.name);
            unloadWindow(); // the settings are read when the window loads
            QCoreApplication::processEvents(); // an action of its own
            port.clear();
            raw.clear();
            printed.clear();
            prompt.clear();
            t.breakIt();
            EXPECT_FALSE(f.print(win(), QStringLiteral("261130-9001")).toBool());
            t.mend();
            EXPECT_TRUE(port.bytes().isEmpty());
            EXPECT_TRUE(raw.sentBytes().isEmpty());
            EXPECT_TRUE(printed.isEmpty());
            EXPECT_EQ(prompt.messages().size(), 1) << prompt.messages().value(0).text.toStdString();

            QCoreApplication::processEvents(); // the next call, in a later action
            prompt.clear();
            EXPECT_TRUE(f.print(win(), QStringLiteral("261130-9001")).toBool());
            EXPECT_FALSE(printedLines(f.out).isEmpty());
            EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().value(0).text.toStdString();
        }
    }
}

// Settings read, then the parameters a bill reads as it prints (its heading
// lines) cannot be read: a form either prints nothing, the failure said once,
// or prints the very bill it prints when they can be read. Never a bill with
// a value left out as though it were not set.
TEST_P(BillForms, NoFormPrintsAValueItCouldNotReadAsNotSet)
{
    param("PrintCheckInvHead", "Y");
    param("InvHead0", QStringLiteral("統一編號 12345678"));
    param("InvHead1", QStringLiteral("鼎味小館"));
    for (const Form &f : allForms()) {
        SCOPED_TRACE(f.name);
        unloadWindow();
        QCoreApplication::processEvents();
        port.clear();
        raw.clear();
        printed.clear();
        prompt.clear();
        ASSERT_TRUE(f.print(win(), QStringLiteral("261130-9001")).toBool());
        const QStringList whole = printedLines(f.out);
        ASSERT_FALSE(whole.isEmpty());

        QCoreApplication::processEvents(); // the next bill, the window loaded
        port.clear();
        raw.clear();
        printed.clear();
        gADO.gcnHQ.execute("ALTER TABLE xxPARAM RENAME TO xxPARAM_away");
        const bool done = f.print(win(), QStringLiteral("261130-9001")).toBool();
        QCoreApplication::processEvents();
        gADO.gcnHQ.execute("ALTER TABLE xxPARAM_away RENAME TO xxPARAM");
        if (done) {
            EXPECT_EQ(printedLines(f.out), whole);
            EXPECT_TRUE(prompt.messages().isEmpty());
        } else {
            // At most the printer's opening reset went out: no line of the bill.
            EXPECT_TRUE(printedLines(f.out).join(QString()).trimmed().isEmpty())
                << printedLines(f.out).join(u'\n').toStdString();
            EXPECT_TRUE(printed.isEmpty());
            EXPECT_EQ(prompt.messages().size(), 1) << prompt.messages().value(0).text.toStdString();
        }
    }
}

// The pay-type captions (the codes' table) and the stored-value card's log are
// read as a bill prints. A table of them that cannot be read (gone under
// another name) is no caption and no log: a form either prints nothing, the
// failure said once, or, reading neither for that bill, the very bill it
// prints when they can be read.
TEST_P(BillForms, NoFormPrintsACaptionOrCardLogItCouldNotRead)
{
    const char *bills[] = {"261130-9001", "2611309002", "261130-9003", "261130-9004"};
    for (const char *table : {"xxCODE", "vcardlog"}) {
        int stopped = 0;
        for (const Form &f : allForms()) {
            for (const char *no : bills) {
                SCOPED_TRACE(std::string(table) + ", " + f.name + " " + no);
                const auto printOnce = [&] {
                    unloadWindow();
                    resetShopOptions();
                    gShop.gsVCardSystem = QStringLiteral("V1"); // the bills print the card's log
                    QCoreApplication::processEvents(); // an action of its own
                    port.clear();
                    raw.clear();
                    printed.clear();
                    prompt.clear();
                    return f.print(win(), QString::fromLatin1(no)).toBool();
                };
                ASSERT_TRUE(printOnce());
                const QStringList whole = printedLines(f.out);
                gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(QLatin1String(table)));
                const bool printedAgain = printOnce();
                const QStringList lines = printedLines(f.out);
                const QStringList said = [&] {
                    QStringList t;
                    for (const PromptRequest &r : prompt.messages())
                        t << r.text;
                    return t;
                }();
                QCoreApplication::processEvents();
                gADO.gcnHQ.execute(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(QLatin1String(table)));
                if (printedAgain) {
                    EXPECT_EQ(lines, whole);
                    EXPECT_TRUE(said.isEmpty()) << said.join(u"\n---\n").toStdString();
                } else {
                    ++stopped;
                    // At most the printer's opening reset went out: no line of the bill.
                    EXPECT_TRUE(lines.join(QString()).trimmed().isEmpty()) << lines.join(u'\n').toStdString();
                    EXPECT_TRUE(printed.isEmpty());
                    ASSERT_EQ(said.size(), 1) << said.join(u"\n---\n").toStdString();
                    EXPECT_TRUE(said.first().contains(QLatin1String(table), Qt::CaseInsensitive)) << said.first().toStdString();
                }
            }
        }
        EXPECT_GT(stopped, 0) << table << ": no form read it";
    }
}

// Cards typed every way into the bill's own remark (the discount note) and an
// item's remark: no form prints more of a card than its last four digits.
TEST_P(BillForms, CardsInTheBillsOwnRemarkAndItemRemarksNeverPrintWhole)
{
    const QList<qvtest::WrittenCard> all = qvtest::writtenCards();
    QList<qvtest::WrittenCard> cards; // a sample over every grouping, mark and surrounding
    for (qsizetype i = 0; i < all.size(); i += 53)
        cards << all[i];
    ASSERT_GE(cards.size(), 25);
    const std::vector<Form> forms = allForms();
    for (qsizetype k = 0; k < cards.size(); ++k) {
        const qvtest::WrittenCard &c = cards[k];
        const qvtest::WrittenCard &item = cards[cards.size() - 1 - k];
        SCOPED_TRACE(c.text.toStdString());
        gADO.gcnHQ.execute(QStringLiteral("UPDATE OCHECK SET Remark = %1, Discount = 100 WHERE CheckNo = '261130-9001'")
                               .arg(QuotStr(c.text)));
        // the card alone: a figure after it would wrap in the item's narrow column
        const QString itemRemark = item.text.mid(item.before.size(), item.text.size() - item.before.size() - item.after.size());
        gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERI SET Remark = %1 WHERE RefCheckNo = '261130-9001' AND ItemName = "
                                          "'牛肉麵'").arg(QuotStr(itemRemark)));
        int tails = 0;
        for (const Form &f : forms) {
            SCOPED_TRACE(f.name);
            unloadWindow();
            resetShopOptions();
            reg("chkCheckPrintRemark", "Y");
            port.clear();
            raw.clear();
            printed.clear();
            ASSERT_TRUE(f.print(win(), QStringLiteral("261130-9001")).toBool());
            const QString out = printedLines(f.out).join(u'\n');
            EXPECT_FALSE(qvtest::showsCardDigits(out, c.digits)) << out.toStdString();
            EXPECT_FALSE(qvtest::showsCardDigits(out, item.digits)) << out.toStdString();
            tails += qvtest::digitsOnly(out).contains(c.lastFour());
        }
        // the discount note is printed, its card masked (a page form may cut a long one);
        // its four are not shown where a figure beside it passes with its last groups
        if (c.shownMask().endsWith(c.lastFour()))
            EXPECT_GE(tails, 6);
    }
}

// The summed 會員折抵 line joins the remarks of its rows: each is masked before
// the join, so two cards (the same card twice, or typed with dots and
// slashes) never run together into one long figure printed whole.
TEST_P(BillForms, SummedRemarkRowsWithCardsNeverPrintACardWhole)
{
    const struct {
        const char *first, *second, *firstCard, *secondCard;
    } pairs[] = {
        {"4147169610531781", "4147169610531781", "4147169610531781", "4147169610531781"},
        {"4002.7974.8562.2915", "5172/5477/6669/3668", "4002797485622915", "5172547766693668"},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.first);
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE RefCheckNo = '261130-9001' AND ItemName = '會員折抵' "
                           "AND OrderPID = 'A12-03' AND ListNo = 10", {QString::fromUtf8(pair.first)});
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE RefCheckNo = '261130-9001' AND ItemName = '會員折抵' "
                           "AND OrderPID = 'A12-03' AND ListNo = 11", {QString::fromUtf8(pair.second)});
        for (const Form &f : allForms()) {
            SCOPED_TRACE(f.name);
            unloadWindow();
            resetShopOptions();
            gShop.gvSumOrderItems = "Y";
            port.clear();
            raw.clear();
            printed.clear();
            ASSERT_TRUE(f.print(win(), QStringLiteral("261130-9001")).toBool());
            const QString out = printedLines(f.out).join(u'\n');
            EXPECT_FALSE(qvtest::showsFiveCardDigits(out, QString::fromLatin1(pair.firstCard))) << out.toStdString();
            EXPECT_FALSE(qvtest::showsFiveCardDigits(out, QString::fromLatin1(pair.secondCard))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("會員折抵"))) << out.toStdString();
        }
    }
}

TEST_P(BillForms, NamesBig5CannotCarryPrintEachCharacterOnce)
{
    // An emoji is one '?' on the printer but two positions in the text; a
    // simplified-only character is one '?' too. Both names are long enough to wrap.
    const QString fire = QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份加王子麵");
    const QString meal = QStringLiteral("阿嬤我们的🍗炸雞分享餐加大薯條可樂");
    gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERI SET ItemName = '%1' WHERE RefCheckNo = '261130-9001' AND ItemName = "
                                      "'牛肉麵'").arg(fire));
    gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERI SET ItemName = '%1' WHERE RefCheckNo = '261130-9003' "
                                      "AND OrderPID = 'C01-1' AND ItemName = '宮保雞丁'").arg(meal));
    const struct {
        const char *checkNo;
        QString name, anchor;
    } names[] = {{"261130-9001", fire, QStringLiteral("麻辣鴨血")}, {"261130-9003", meal, QStringLiteral("阿嬤我")}};
    static const QRegularExpression amountAtEnd(QStringLiteral("\\s+-?[\\d,]+元?\\s*$"));
    for (const Form &f : allForms()) {
        for (const auto &n : names) {
            SCOPED_TRACE(std::string(f.name) + " " + n.checkNo);
            unloadWindow();
            resetShopOptions();
            port.clear();
            raw.clear();
            printed.clear();
            ASSERT_TRUE(f.print(win(), QString::fromLatin1(n.checkNo)).toBool());
            // as the printer shows it: what Big5 cannot carry is a '?'
            QStringList lines;
            for (QString l : printedLines(f.out))
                lines << Big5::decode(Big5::encode(l.remove(QStringLiteral("\\n")))); // a page cell's own line breaks
            const QString all = lines.join(u'\n');
            const QString shown = Big5::decode(Big5::encode(n.name));
            ASSERT_EQ(all.count(n.anchor), 1) << all.toStdString();
            qsizetype at = 0;
            while (!lines[at].contains(n.anchor))
                ++at;
            // the name's line without its amount, then the line that goes on with it
            QString joined = lines[at];
            joined.remove(amountAtEnd);
            if (at + 1 < lines.size())
                joined = joined.trimmed() + lines[at + 1].trimmed();
            EXPECT_TRUE(joined.contains(shown)) << joined.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DB, BillForms, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
