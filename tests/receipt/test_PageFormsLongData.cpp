// Every page form of the receipt side (bills, tickets, sheets, the 4 x 8 slip
// window) printed with long but realistic data: Latin item names holding
// digits, card and order remarks, a URL-like bill remark, ten-digit amounts and
// a long company name, at the fixed measure and with the installed fonts.
// Each document must stay on its paper, in its margins and inside its frame,
// cover no text, break no number, and keep the rows of one block on one
// column grid. A table separator ("|", ";", "#") in a name or remark prints in
// its own cell and leaves the row's other cells whole.
#include "ReceiptFixture.h"

#include "core/basBaseText.h"
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "platform/TextMetrics.h"
#include "receipt/frmWP4X8.h"

#include <QRect>
#include <QRegularExpression>

using namespace qv;

namespace {

QString slipSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_slips.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class PageFormsLongData : public qvtest::PageBillTest {
protected:
    void SetUp() override
    {
        PageBillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gADO.gcnHQ.runScript(slipSql());
        const QPageSize roll(QSizeF(80, 600), QPageSize::Millimeter, QStringLiteral("80mm"));
        PrinterCatalog::setOverride(PrinterSet {{"TM Order", kPrinter}, "TM Order", {{"TM Order", roll}, {kPrinter, roll}}});
        PrintDoc::setPrintSink([this](const PrintDoc &doc, const QString &, int, int) {
            qvtest::LayoutOptions o;
            o.frame = frame;
            o.leastFontSize = leastFontSize;
            QStringList faults = qvtest::layoutFaults(doc, o);
            if (formCheck)
                faults += formCheck(doc);
            ++jobs;
            if (inspect)
                inspect(doc);
            if (!faults.isEmpty())
                ADD_FAILURE() << faults.join(u'\n').toStdString() << "\n" << doc.dump().toStdString();
            return true;
        });
        reg("OPrinter", "TM Order");
        reg("KPrinter", "TM Order");
        reg("BPrinter", "TM Order");
    }
    void TearDown() override
    {
        frmWP4X8::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PageBillTest::TearDown();
    }
    // An order of n items, each with a remark, batch 12:10:00.
    static void remarkedOrder(const QString &pid, int n, const QString &remark)
    {
        gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE OrderPID = ?", {pid});
        for (int i = 1; i <= n; ++i)
            gADO.gcnHQ.execute(
                "INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType,"
                " PriceCap, Price, Qty, Amt, KPort, Remark, FileDate) VALUES (NULL, '2026/11/30', ?, '12:10:00', ?, 1, 'Z',"
                " ?, 'N', '', 10, 1, 10, 'K1', ?, '2026/11/30 12:00:00')",
                {pid, i, QStringLiteral("品項%1").arg(i), remark});
    }

    using Frame = std::optional<QRect>;
    struct Form {
        const char *name;
        std::function<QVariant()> print;
        Frame frame;
        bool slipWindow = false;
        std::function<QStringList(const PrintDoc &)> check = {}; // what else the form must keep to
    };
    // Prints every form at the fixed measure and with the installed fonts, each
    // through the layout check with its frame; tm is the receipt window in use.
    void printEach(const QList<Form> &forms, frmTM88II *&tm)
    {
        for (const bool fonts : {false, true}) {
            for (const Form &form : forms) {
                SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(form.name), fonts ? "fonts" : "fixed").toStdString());
                unloadWindow();
                frmWP4X8::unload();
                const std::shared_ptr<const TextMetrics> metrics = fonts ? TextMetrics::fonts() : TextMetrics::fixed();
                if (form.slipWindow)
                    frmWP4X8::instance().vsp.setMetrics(metrics);
                else
                    (tm = &w())->vsp.setMetrics(metrics);
                frame = form.frame;
                formCheck = form.check;
                jobs = 0;
                EXPECT_TRUE(form.print().toBool());
                EXPECT_EQ(jobs, 1);
            }
        }
    }
    // The frames: the classic bill's box (its closing text stands below it, on
    // the paper), the order ticket's box, the 4 x 8 box; the other forms have
    // their paper and margins.
    const Frame paper, classicBox = QRect(90, 100, 3800, 34016 - 100), orderBox = QRect(90, 100, 3800, 8000),
                       box4x8 = QRect(650, 900, 4250, 9500);

    std::optional<QRect> frame;
    std::function<QStringList(const PrintDoc &)> formCheck;
    double leastFontSize = 0;
    int jobs = 0;
    std::function<void(const PrintDoc &)> inspect; // sees each printed document
};

namespace {

// A cell's text as a reader takes it in: without blanks and line breaks (a
// wrapped cell loses the blank it broke at), the full-width forms of the table
// separators read as the characters themselves.
QString readAs(QString s)
{
    s.replace(QChar(0xFF5C), u'|').replace(QChar(0xFF1B), u';').replace(QChar(0xFF03), u'#');
    s.remove(u' ').remove(u'\n').remove(u'\r');
    return s;
}

// Every table row of the document, page by page, its cells as drawn.
QList<QStringList> printedRows(const PrintDoc &doc)
{
    QList<QStringList> rows;
    for (const PrintPage &page : doc.pages())
        for (const PrintItem &it : page.items)
            if (it.kind == PrintItem::Kind::Row && it.row)
                rows << it.row->cells;
    return rows;
}

// Faults of a printed remark (or name): each of its parts must be printed in
// exactly one cell, all of them in the same cell, and the item's quantity and
// amount (empty: the form shows none) must stand in cells of their own, in the
// remark's row or, for a remark printed on a row of its own, the row above.
QStringList remarkFaults(const PrintDoc &doc, const QString &remark, const QString &qty, const QString &amt,
                         bool rowBelow)
{
    QStringList faults;
    const QList<QStringList> rows = printedRows(doc);
    const QString whole = readAs(remark);
    qsizetype at = -1;
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const QString &cell : rows[r])
            if (readAs(cell).contains(whole)) {
                if (at >= 0)
                    faults << QStringLiteral("the remark is printed twice");
                at = r;
            }
    static const QRegularExpression seps(QStringLiteral("[|;#]"));
    for (const QString &part : remark.split(seps, Qt::SkipEmptyParts)) {
        int n = 0;
        for (const QStringList &row : rows)
            for (const QString &cell : row)
                n += readAs(cell).count(readAs(part));
        if (n != 1)
            faults << QStringLiteral("part \"%1\" printed %2 times").arg(part).arg(n);
    }
    if (at < 0)
        return faults << QStringLiteral("no cell holds the whole remark");
    const qsizetype itemRow = rowBelow ? at - 1 : at;
    if (itemRow < 0)
        return faults << QStringLiteral("no item row above the remark");
    QStringList cells;
    for (const QString &c : rows[itemRow])
        cells << c.trimmed();
    if (!cells.contains(qty))
        faults << QStringLiteral("quantity %1 not in a cell of its own: %2").arg(qty, cells.join(QStringLiteral(" / ")));
    if (!amt.isEmpty() && !cells.contains(amt))
        faults << QStringLiteral("amount %1 not in a cell of its own: %2").arg(amt, cells.join(QStringLiteral(" / ")));
    return faults;
}

} // namespace

TEST_P(PageFormsLongData, EveryPageFormKeepsLongDataOnItsPaperInItsFrameAndOnOneGrid)
{
    // Names and remarks as the shops type them; a set part and an add-on with digits.
    gADO.gcnHQ.execute(
        "UPDATE ORDERI SET ItemName = CASE WHEN ItemType IN ('S2', 'SX', 'S3', 'A1', 'T1') THEN 'Coca-Cola-Zero-330ml'"
        " WHEN ListNo % 3 = 0 THEN 'Heineken-Draft-Beer-500ml' WHEN ListNo % 3 = 1 THEN 'Fanta-Grape-355ml'"
        " ELSE 'Burger-No.5*(500)' END,"
        " Remark = CASE WHEN ListNo % 2 = 0 THEN '30%sugar,no-ice' ELSE 'VISA-4311-2222-3333-4444' END");
    // The settled bill: a URL-like remark as the discount caption, a member number with a word, a card.
    gADO.gcnHQ.execute("UPDATE OCHECK SET Remark = 'https://dw.tw/r/2026113000012345', VIPNo = 'Member:0912345678',"
                       " CustNo = 'VISA-4311-2222-3333-4444' WHERE CheckNo IN ('261130-9001', '261130-9004')");
    // Ten-digit amounts on the open bills.
    for (const char *checkNo : {"2611309002", "W0001"}) {
        gADO.gcnHQ.execute("UPDATE ORDERI SET Amt = CASE WHEN Amt < 0 THEN -1234567890 ELSE 1234567890 END"
                           " WHERE Amt <> 0 AND RefCheckNo = ?", {QString::fromLatin1(checkNo)});
        gADO.gcnHQ.execute("UPDATE OCHECK SET OrderAmt = 9876543210, CheckAmt = 9876543210, Discount = 1234567890"
                           " WHERE CheckNo = ?", {QString::fromLatin1(checkNo)});
    }
    // A remark on every item: a two-line one, and a one-line one past the page.
    remarkedOrder("1130012", 12, QStringLiteral("不要香菜、不要蔥、醬料分開裝、湯另外裝、餐具兩份"));
    remarkedOrder("1130013", 25, QStringLiteral("少糖"));
    gBase.gsCustName = QStringLiteral("鼎味國際餐飲股份有限公司台北信義威秀旗艦分公司");
    gShop.gvSumOrderItems = "Y";
    reg("chkCheckPrintRemark", "Y");
    reg("chkCheckInvNo", "Y");

    frmTM88II *tm = nullptr;
    const auto bills = [&](const char *name, auto call, std::initializer_list<const char *> checkNos) {
        QList<Form> out;
        for (const char *n : checkNos)
            out.append({name, [&tm, call, n] { return call(*tm, QString::fromLatin1(n)); }, paper});
        return out;
    };
    QList<Form> forms;
    forms += bills("page bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1(kPrinter, n, false); },
                   {"261130-9001", "2611309002", "261130-9004"});
    forms += bills("invoice bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV(kPrinter, n, false); },
                   {"261130-9001", "2611309002"});
    forms += bills("invoice bill S",
                   [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV_S(kPrinter, n, false); },
                   {"261130-9001", "2611309002"});
    forms += bills("bar-code bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1_NF(kPrinter, n); },
                   {"261130-9001", "2611309002"});
    for (Form &f : bills("classic bill", [](frmTM88II &w, const QString &n) { return w.PrintCheck(kPrinter, n, false); },
                         {"261130-9003", "261130-9001", "2611309002"}))
        forms.append({f.name, f.print, classicBox});
    forms.append({"order ticket", [&] { return tm->PrintOrder("1130011", "20:56:21", false); }, orderBox});
    forms.append({"order ticket, long remarks", [&] { return tm->PrintOrder("1130012", "12:10:00", false); }, orderBox});
    forms.append({"order ticket, short remarks", [&] { return tm->PrintOrder("1130013", "12:10:00", false); }, orderBox});
    forms.append({"kitchen ticket", [&] { return tm->PrintKB("1130011", "20:56:21", "K1", false); }, paper});
    forms.append({"reprint", [&] { return tm->RePrintOrder("1130011", "2026/11/30", "N"); }, paper});
    forms.append({"order sheet S1", [&] { return tm->PrintOrderS1("1130011", "20:56:21", false); }, paper});
    forms.append({"order sheet MO", [&] { return tm->PrintOrder_MO("1130011", "20:56:21", false); }, paper});
    forms.append({"4x8 bill", [] { return frmWP4X8::instance().PrintCheck("TM Order", "W0001", false); }, box4x8, true});
    forms.append({"4x8 order slip", [] { return frmWP4X8::instance().PrintOrder("W8-1", "19:02:00", false); }, box4x8,
                  true});

    leastFontSize = 8;
    printEach(forms, tm);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Long runs of digits where the forms show text: a 30-digit or 16-digit remark on
// the deduction rows and on every item, a URL remark on the bill, item names with
// full-width numbers, and 12-digit amounts in the classic bill's totals. Remarks
// and names wrap inside their columns (a run breaks only where it is wider than
// a line), the tables keep to their frames, nothing is drawn below 8 points, and
// the remark rows of the order sheets and the reprint and the pack slip's name
// with its remark keep their width and font.
TEST_P(PageFormsLongData, LongRunsOfDigitsInNamesAndRemarksWrapInsideTheirFrames)
{
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = CASE WHEN ListNo % 2 = 0 THEN '經典雙人分享餐１２３４號'"
                       " ELSE '紅燒牛肉麵２０２６限定版' END WHERE Amt > 0 AND ItemType = 'N'");
    gADO.gcnHQ.execute("UPDATE OCHECK SET Remark = 'https://dw.tw/r/2026113000012345'"
                       " WHERE CheckNo IN ('261130-9001', '261130-9004')");
    gADO.gcnHQ.execute("UPDATE ORDERI SET Amt = 123456789012 WHERE Amt > 0 AND RefCheckNo = '2611309002'");
    gADO.gcnHQ.execute("UPDATE OCHECK SET OrderAmt = 123456789012, CheckAmt = 123456789012, Discount = 12345678901"
                       " WHERE CheckNo = '2611309002'");
    gShop.gvSumOrderItems = "Y";
    reg("chkCheckPrintRemark", "Y");
    reg("PackPrinter", "TM Order");
    leastFontSize = 8;
    frmTM88II *tm = nullptr;
    for (const char *remark : {"918273645546372819283746556473", "2026113000012345"}) {
        SCOPED_TRACE(remark);
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ?", {QString::fromLatin1(remark)});
        QList<Form> forms;
        for (const char *checkNo : {"261130-9001", "261130-9003", "2611309002"})
            forms.append({"classic bill", [&tm, checkNo] { return tm->PrintCheck(kPrinter, QString::fromLatin1(checkNo), false); },
                          classicBox});
        // The page bill's tables stay between the ends of its rule lines.
        const auto withinRules = [](const PrintDoc &doc) {
            QStringList faults;
            for (const PrintPage &page : doc.pages())
                for (const PrintItem &it : page.items)
                    if (it.kind == PrintItem::Kind::Row && (it.x < 90 || it.x + it.w > 90 + 3680))
                        faults << QStringLiteral("the row \"%1\" at x %2-%3 passes the rule lines 90-3770")
                                      .arg(it.row->cells.join(u'|'))
                                      .arg(it.x)
                                      .arg(it.x + it.w);
            return faults;
        };
        for (const char *checkNo : {"261130-9001", "261130-9004"})
            forms.append({"page bill", [&tm, checkNo] { return tm->PrintCheckS1(kPrinter, QString::fromLatin1(checkNo), false); },
                          paper, false, withinRules});
        // The ticket's remark column does not take the name column's room.
        // A run of a card's length is a card: it prints masked, and its masked form must wrap alike.
        const QString run = MaskCardText(QString::fromLatin1(remark));
        const auto nameKeepsItsRoom = [run](const PrintDoc &doc) {
            QStringList faults;
            int rows = 0;
            for (const PrintPage &page : doc.pages())
                for (const PrintItem &it : page.items)
                    if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 4
                        && QString(it.row->cells.value(3)).remove(u'\n') == run && ++rows
                        && it.row->format->columns[1].width < 1500)
                        faults << QStringLiteral("the row \"%1\" has a name column of %2")
                                      .arg(it.row->cells.join(u'|'))
                                      .arg(it.row->format->columns[1].width);
            if (rows == 0)
                faults << QStringLiteral("no item row carries the remark");
            return faults;
        };
        for (const char *port : {"K1", "K2"})
            forms.append({"kitchen ticket", [&tm, port] { return tm->PrintKB("1130011", "20:56:21", port, false); }, paper,
                          false, nameKeepsItsRoom});
        forms.append({"order ticket", [&] { return tm->PrintOrder("1130011", "20:56:21", false); }, orderBox});
        // The remark rows of the sheets and the reprint keep their width: a remark is text.
        const auto remarkRowsKeepTheirWidth = [run](const PrintDoc &doc) {
            QStringList faults;
            int rows = 0;
            for (const PrintPage &page : doc.pages())
                for (const PrintItem &it : page.items)
                    if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 1
                        && QString(it.row->cells.value(0)).remove(u'\n').contains(run) && ++rows
                        && (it.w != 3680 || doc.style(it.style).font.size < 12))
                        faults << QStringLiteral("the remark row \"%1\" is %2 wide at %3 pt")
                                      .arg(it.row->cells.join(u'|'))
                                      .arg(it.w)
                                      .arg(doc.style(it.style).font.size);
            if (rows == 0)
                faults << QStringLiteral("no remark row");
            return faults;
        };
        forms.append({"order sheet S1", [&] { return tm->PrintOrderS1("1130011", "20:56:21", false); }, paper, false,
                      remarkRowsKeepTheirWidth});
        forms.append({"order sheet MO", [&] { return tm->PrintOrder_MO("1130011", "20:56:21", false); }, paper, false,
                      remarkRowsKeepTheirWidth});
        forms.append({"reprint", [&] { return tm->RePrintOrder("1130011", "2026/11/30", "N"); }, paper, false,
                      remarkRowsKeepTheirWidth});
        // The pack slip's name cell, which carries the remark, keeps its width and font.
        const auto packNameKeepsItsWidth = [run](const PrintDoc &doc) {
            QStringList faults;
            int rows = 0;
            for (const PrintPage &page : doc.pages())
                for (const PrintItem &it : page.items)
                    if (it.kind == PrintItem::Kind::Row && it.row->format->columns.size() == 2
                        && QString(it.row->cells.value(0)).remove(u'\n').contains(run) && ++rows
                        && (it.row->format->columns[0].width != 2700 || doc.style(it.style).font.size != 14))
                        faults << QStringLiteral("the row \"%1\" has a name column of %2 at %3 pt")
                                      .arg(it.row->cells.join(u'|'))
                                      .arg(it.row->format->columns[0].width)
                                      .arg(doc.style(it.style).font.size);
            if (rows == 0)
                faults << QStringLiteral("no row carries the remark");
            return faults;
        };
        forms.append({"pack slip", [&] { return tm->PrintPack("A5", "2", "18:05:30", false); }, paper, false,
                      packNameKeepsItsWidth});
        forms.append({"4x8 order slip", [] { return frmWP4X8::instance().PrintOrder("W8-1", "19:02:00", false); },
                      box4x8, true});
        forms.append({"4x8 bill", [] { return frmWP4X8::instance().PrintCheck("TM Order", "W0001", false); }, box4x8,
                      true});
        printEach(forms, tm);
    }
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// A remark row taller than the page: each form prints it once and on the paper,
// on a short roll that the row passes and on a long one where it passes only
// the form's frame. A form that draws its own frame, head and closing text
// carries them on every page the rows reach, the rows after the tall one
// included: the frame, the page number in the head, the closing text, and no
// row below that text's top or out of the frame. On a paper shorter than the
// frame, the frame's foot and the closing text come up onto the paper. A roll
// form heads its first page only and closes after its last row: nothing it
// prints passes the paper or crosses its closing text.
TEST_P(PageFormsLongData, ARemarkTallerThanThePaperIsPrintedOnceOnIt)
{
    QString remark; // as long as the column holds, in bopomofo, which no caption of the forms holds
    for (int i = 0; i < 255; ++i)
        remark += QChar(0x3105 + i % 37);
    const auto isRemark = [](QChar c) { return c.unicode() >= 0x3105 && c.unicode() <= 0x3129; };
    // The tall remark on the first of three items, so that rows follow it.
    remarkedOrder("1130014", 3, QString());
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '1130014' AND ListNo = 1", {remark});
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = 'W8-1' AND ListNo = 1", {remark});
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE RefCheckNo = '261130-9003' AND ListNo = 14", {remark});
    // The 4 x 8 bill prints no remarks: a name as long.
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = 'W9-1' AND ListNo = 1", {remark});
    // The roll forms: the bills of 261130-9004, the order sheets, the reprint and
    // kitchen ticket K2 of 1130011, the pack slip of A5-2.
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '外帶01-1' AND ListNo = 1", {remark});
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '1130011' AND ListNo = 17", {remark});
    gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = 'A5-2' AND ListNo = 3", {remark});
    reg("chkCheckPrintRemark", "Y");
    reg("PackPrinter", "TM Order");
    struct Form {
        const char *name;
        std::function<QVariant()> print;
        const char *pageLabel; // the head's label before its page number; none: a head once, on the roll's start
        Frame box;             // the frame the form draws on every page
        bool closes = true;    // a roll form: its closing text after its last row
    };
    const auto bill = [this](auto call) { return [this, call] { return call(w()); }; };
    const std::vector<Form> forms{
        {"order ticket", [this] { return w().PrintOrder("1130014", "12:10:00", false); }, "頁 次:", orderBox},
        {"kitchen ticket K1", [this] { return w().PrintKB("1130014", "12:10:00", "K1", false); }, "頁 次:", {}},
        {"classic bill", [this] { return w().PrintCheck(kPrinter, "261130-9003", false); }, "頁次:",
         QRect(90, 100, 3800, 8000)},
        {"4x8 order slip", [] { return frmWP4X8::instance().PrintOrder("W8-1", "19:02:00", false); }, "頁 次:", box4x8},
        {"4x8 bill", [] { return frmWP4X8::instance().PrintCheck("TM Order", "W0001", false); }, "頁次:", box4x8},
        {"kitchen ticket K2", [this] { return w().PrintKB("1130011", "20:56:21", "K2", false); }, "頁 次:", {}},
        {"S1 bill", bill([](frmTM88II &t) { return t.PrintCheckS1(kPrinter, "261130-9004", false); }), nullptr, {}},
        {"S1 invoice bill", bill([](frmTM88II &t) { return t.PrintCheckS1INV(kPrinter, "261130-9004", false); }),
         nullptr, {}},
        {"S1 invoice bill S", bill([](frmTM88II &t) { return t.PrintCheckS1INV_S(kPrinter, "261130-9004", false); }),
         nullptr, {}},
        {"bar-code bill", bill([](frmTM88II &t) { return t.PrintCheckS1_NF(kPrinter, "261130-9004"); }), nullptr, {}},
        {"order sheet S1", [this] { return w().PrintOrderS1("1130011", "20:56:21", false); }, nullptr, {}},
        {"order sheet MO", [this] { return w().PrintOrder_MO("1130011", "20:56:21", false); }, nullptr, {}},
        {"reprint", [this] { return w().RePrintOrder("1130011", "2026/11/30", "N"); }, nullptr, {}, false},
        {"pack slip", [this] { return w().PrintPack("A5", "2", "18:05:30", false); }, nullptr, {}, false},
    };
    const QString tail = gShop.gsTailText;
    for (const double rollMm : {80.0, 600.0}) {
        const QPageSize roll(QSizeF(80, rollMm), QPageSize::Millimeter, QStringLiteral("80x%1mm").arg(rollMm));
        PrinterCatalog::setOverride(PrinterSet {{"TM Order", kPrinter}, "TM Order", {{"TM Order", roll}, {kPrinter, roll}}});
        for (const Form &form : forms) {
            SCOPED_TRACE(QStringLiteral("%1, 80 x %2 mm").arg(QLatin1String(form.name)).arg(rollMm).toStdString());
            QString printed;
            QStringList faults;
            PrintDoc::setPrintSink([&](const PrintDoc &doc, const QString &, int, int) {
                ++jobs;
                for (int p = 1; p <= doc.pageCount(); ++p) {
                    const QString at = QStringLiteral("page %1: ").arg(p);
                    bool head = !form.pageLabel, hasBox = !form.box;
                    int tailTop = -1, tailBottom = -1;
                    const int paperEnd = doc.pageHeight() - doc.marginBottom();
                    const auto &items = doc.pages()[size_t(p - 1)].items;
                    for (const PrintItem &it : items) {
                        if (it.kind == PrintItem::Kind::Text) {
                            head |= it.text == QString::fromUtf8(form.pageLabel) + QString::number(p);
                            if (it.text.trimmed().endsWith(tail)) {
                                tailTop = it.y;
                                tailBottom = it.y + it.h;
                                if (it.y + it.h > paperEnd)
                                    faults << at + QStringLiteral("the closing text ends at %1, past the paper at %2")
                                                       .arg(it.y + it.h)
                                                       .arg(paperEnd);
                            }
                        } else if (it.kind == PrintItem::Kind::Box) {
                            // The form's frame on the paper, its foot raised only where the paper ends first.
                            const int foot = form.box->y() + form.box->height();
                            hasBox |= it.x == form.box->x() && it.y == form.box->y() && it.w == form.box->width()
                                      && (it.h == form.box->height() || foot > paperEnd) && it.y + it.h <= paperEnd;
                        } else if (it.kind == PrintItem::Kind::Row) {
                            const QStringList &cells = it.row->cells;
                            for (qsizetype i = 0; i + 1 < cells.size(); ++i)
                                head |= cells[i].trimmed() == QString::fromUtf8(form.pageLabel)
                                        && cells[i + 1].trimmed() == QString::number(p);
                            if (it.y >= 0 && it.y + it.h <= doc.pageHeight())
                                for (QChar c : cells.join(QString()))
                                    if (isRemark(c))
                                        printed += c;
                        }
                    }
                    if (!head)
                        faults << at + QStringLiteral("no page number in the head");
                    if (!hasBox)
                        faults << at + QStringLiteral("no frame");
                    if (tailTop < 0 && form.pageLabel)
                        faults << at + QStringLiteral("no closing text");
                    const bool last = p == doc.pageCount();
                    if (!form.pageLabel && form.closes && (tailTop >= 0) != last)
                        faults << at + (last ? QStringLiteral("no closing text after the rows")
                                             : QStringLiteral("a closing text before the last page"));
                    for (const PrintItem &it : items) {
                        if (qMax(it.y, it.y + it.h) > paperEnd)
                            faults << at + QStringLiteral("\"%1\" ends at %2, past the paper at %3")
                                               .arg(it.row ? it.row->cells.join(u'|').left(20) : it.text.left(20))
                                               .arg(qMax(it.y, it.y + it.h))
                                               .arg(paperEnd);
                        if (it.kind != PrintItem::Kind::Row)
                            continue;
                        const QString row = QStringLiteral("the row \"%1\" at y %2-%3")
                                                .arg(it.row->cells.join(u'|').left(20))
                                                .arg(it.y)
                                                .arg(it.y + it.h);
                        // A roll form's closing text follows its rows: no row may cross it.
                        const bool overTail = form.pageLabel ? it.y + it.h > tailTop
                                                             : it.y < tailBottom && it.y + it.h > tailTop;
                        if (tailTop >= 0 && overTail)
                            faults << at + row + QStringLiteral(" reaches the closing text at %1").arg(tailTop);
                        if (form.box && !form.box->contains(QRect(it.x, it.y, it.w, it.h)))
                            faults << at + row + QStringLiteral(" passes the frame");
                    }
                }
                return true;
            });
            unloadWindow();
            frmWP4X8::unload();
            jobs = 0;
            EXPECT_TRUE(form.print().toBool());
            EXPECT_EQ(jobs, 1);
            EXPECT_EQ(printed.size(), remark.size());
            EXPECT_TRUE(printed == remark);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        }
    }
}

TEST_P(PageFormsLongData, ASeparatorInARemarkOrNamePrintsInItsOwnCellAndKeepsTheRowWhole)
{
    reg("chkCheckPrintRemark", "Y");
    reg("PackPrinter", "TM Order");
    const QStringList remarks = {QStringLiteral("no ice|less sugar|extra napkins"),
                                 QStringLiteral("少冰;去糖;加珍珠;醬料分開"), QStringLiteral("#12 加辣#不要蔥|;分開裝")};
    // The item that carries the remark, its quantity and amount as the form
    // prints them; rowBelow: the form prints the remark on a row of its own.
    using Bill = const char *;
    frmTM88II *tm = nullptr;
    struct Form {
        const char *name;
        std::function<QVariant()> print;
        const char *orderPID;
        int listNo;
        QString qty, amt;
        bool rowBelow = false;
        bool slipWindow = false;
        std::optional<QRect> frame = {};
    };
    const auto bill = [&](Bill checkNo, auto call) {
        return [&tm, call, checkNo] { return call(*tm, QString::fromLatin1(checkNo)); };
    };
    const QList<Form> forms = {
        {"S1 bill", bill("261130-9004", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1(kPrinter, n, false); }),
         "外帶01-1", 1, "6", "600"},
        {"S1 invoice bill",
         bill("261130-9004", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV(kPrinter, n, false); }),
         "外帶01-1", 1, "6", "600"},
        {"S1 invoice bill S",
         bill("261130-9004",
              [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV_S(kPrinter, n, false); }),
         "外帶01-1", 1, "6", "600"},
        {"bar-code bill", bill("261130-9004", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1_NF(kPrinter, n); }),
         "外帶01-1", 1, "6", "600"},
        {"classic bill", bill("261130-9003", [](frmTM88II &w, const QString &n) { return w.PrintCheck(kPrinter, n, false); }),
         "C02-1", 14, "1", "-30", false, false, QRect(90, 100, 3800, 34016 - 100)},
        {"order ticket", [&] { return tm->PrintOrder("1130011", "20:56:21", false); }, "1130011", 3, "2", "", true, false,
         QRect(90, 100, 3800, 8000)},
        {"kitchen ticket K1", [&] { return tm->PrintKB("1130011", "20:56:21", "K1", false); }, "1130011", 3, "2", ""},
        {"kitchen ticket K2", [&] { return tm->PrintKB("1130011", "20:56:21", "K2", false); }, "1130011", 17, "1", ""},
        {"order sheet S1", [&] { return tm->PrintOrderS1("1130011", "20:56:21", false); }, "1130011", 3, "2", "240", true},
        {"order sheet MO", [&] { return tm->PrintOrder_MO("1130011", "20:56:21", false); }, "1130011", 3, "2", "240", true},
        {"reprint", [&] { return tm->RePrintOrder("1130011", "2026/11/30", "N"); }, "1130011", 3, "2", "240", true},
        {"pack slip", [&] { return tm->PrintPack("A5", "2", "18:05:30", false); }, "A5-2", 3, "2", ""},
        {"4x8 order slip", [] { return frmWP4X8::instance().PrintOrder("W8-1", "19:02:00", false); }, "W8-1", 1, "2", "",
         false, true, QRect(650, 900, 4250, 9500)},
    };
    // The value in the item's remark, or in its name (then on the item's own row).
    struct Value {
        const char *field;
        QString text;
    };
    QList<Value> values;
    for (const QString &remark : remarks)
        values.append({"Remark", remark});
    values.append({"ItemName", QStringLiteral("雙人套餐|大份;加飯#兩碗")});
    for (const Value &value : values) {
        const QString field = QLatin1String(value.field);
        const bool isName = field == QLatin1String("ItemName");
        for (const Form &form : forms) {
            SCOPED_TRACE(QStringLiteral("%1, %2 %3").arg(QLatin1String(form.name), field, value.text).toStdString());
            const QVariantList item = {QString::fromUtf8(form.orderPID), form.listNo};
            // The value on this form's item only.
            gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = '' WHERE Remark = ?", {value.text});
            const QString name =
                gADO.gcnHQ.query("SELECT ItemName FROM ORDERI WHERE OrderPID = ? AND ListNo = ?", item).text("ItemName");
            gADO.gcnHQ.execute("UPDATE ORDERI SET " + field + " = ? WHERE OrderPID = ? AND ListNo = ?",
                               QVariantList {value.text} + item);
            unloadWindow();
            frmWP4X8::unload();
            if (form.slipWindow)
                frmWP4X8::instance().vsp.setMetrics(TextMetrics::fixed());
            else
                (tm = &w())->vsp.setMetrics(TextMetrics::fixed());
            frame = form.frame;
            jobs = 0;
            QStringList faults;
            inspect = [&](const PrintDoc &doc) {
                faults = remarkFaults(doc, value.text, form.qty, form.amt, form.rowBelow && !isName);
            };
            EXPECT_TRUE(form.print().toBool());
            EXPECT_EQ(jobs, 1);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            if (isName)
                gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = ? AND ListNo = ?",
                                   QVariantList {name} + item);
        }
    }
    inspect = nullptr;
    EXPECT_TRUE(prompt.messages().isEmpty());
}

namespace {

// A line that parts a character as a reader sees it: it starts with what only
// goes on a character (a joiner, a variation selector, a combining mark, a skin
// tone), ends with a joiner, or ends or starts inside a flag's pair.
QString partedCharacter(const QString &line)
{
    if (line.isEmpty())
        return {};
    const QList<uint> cps = line.toUcs4();
    const auto goesOn = [](uint c) {
        return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x0300 && c <= 0x036F) || (c >= 0x1F3FB && c <= 0x1F3FF);
    };
    const auto regional = [](uint c) { return c >= 0x1F1E6 && c <= 0x1F1FF; };
    if (goesOn(cps.first()) || cps.last() == 0x200D)
        return QStringLiteral("the line \"%1\" parts a character").arg(line);
    int lead = 0, trail = 0;
    while (lead < cps.size() && regional(cps[lead]))
        ++lead;
    while (trail < cps.size() && regional(cps[cps.size() - 1 - trail]))
        ++trail;
    if ((lead < cps.size() && lead % 2) || trail % 2)
        return QStringLiteral("the line \"%1\" parts a flag").arg(line);
    return {};
}

} // namespace

// Joined emoji, a heart with its variation selector, a flag, a skin tone and a
// letter with a combining mark, at every place against the width of the forms'
// columns and lines: in the bill's remark (the discount caption) and in every
// item's remark, on the page bills, the classic bill, the order tickets and
// sheets, the kitchen ticket and the reprint, fixed rule and installed fonts.
TEST_P(PageFormsLongData, JoinedCharactersAreNeverPartedAtALineEnd)
{
    reg("chkCheckPrintRemark", "Y");
    gShop.gvSumOrderItems.clear();
    frmTM88II *tm = nullptr;
    QList<Form> forms;
    const auto bill = [&tm](const char *name, auto call, const char *checkNo) {
        return Form {name, [&tm, call, checkNo] { return call(*tm, QString::fromLatin1(checkNo)); }, std::nullopt};
    };
    forms << bill("page bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1(kPrinter, n, false); }, "261130-9001")
          << bill("invoice bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV(kPrinter, n, false); },
                  "261130-9001")
          << bill("invoice bill S", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1INV_S(kPrinter, n, false); },
                  "261130-9001")
          << bill("bar-code bill", [](frmTM88II &w, const QString &n) { return w.PrintCheckS1_NF(kPrinter, n); }, "261130-9001")
          << Form {"classic bill", [&tm] { return tm->PrintCheck(kPrinter, "261130-9003", false); }, classicBox}
          << Form {"order ticket", [&tm] { return tm->PrintOrder("1130011", "20:56:21", false); }, orderBox}
          << Form {"kitchen ticket", [&tm] { return tm->PrintKB("1130011", "20:56:21", "K1", false); }, paper}
          << Form {"reprint", [&tm] { return tm->RePrintOrder("1130011", "2026/11/30", "N"); }, paper}
          << Form {"order sheet S1", [&tm] { return tm->PrintOrderS1("1130011", "20:56:21", false); }, paper}
          << Form {"order sheet MO", [&tm] { return tm->PrintOrder_MO("1130011", "20:56:21", false); }, paper};
    QStringList faults;
    int lines = 0;
    inspect = [&](const PrintDoc &doc) {
        for (const PrintPage &page : doc.pages())
            for (const PrintItem &it : page.items) {
                QStringList texts;
                if (it.kind == PrintItem::Kind::Text)
                    texts << it.text;
                else if (it.kind == PrintItem::Kind::Row && it.row)
                    for (const QString &cell : it.row->cells)
                        texts << cell.split(u'\n');
                for (const QString &t : texts) {
                    ++lines;
                    const QString f = partedCharacter(t);
                    if (!f.isEmpty())
                        faults << f;
                }
            }
    };
    const QString joined = QStringLiteral("👨‍👩‍👧❤️🇹🇼🇯🇵👍🏽é👩🏻‍🍳");
    for (int before = 0; before <= 14; before += 1) {
        // The joined characters behind ever more Chinese characters and a letter or two.
        QString remark;
        for (int i = 0; i < before; ++i)
            remark += i % 3 == 2 ? QStringLiteral("a") : QStringLiteral("麵");
        remark += joined + joined;
        SCOPED_TRACE(remark.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ?", {remark});
        gADO.gcnHQ.execute("UPDATE OCHECK SET Remark = ?", {remark});
        faults.clear();
        printEach(forms, tm);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    EXPECT_GT(lines, 0);
    inspect = nullptr;
}

INSTANTIATE_TEST_SUITE_P(DB, PageFormsLongData, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
