// Request texts, reply framing on bytes, field cutting and record splitting.
#include "core/AppError.h"
#include "core/ReplyGrid.h"
#include "core/StoreProtocol.h"
#include "core/StoreReplyDisplay.h"
#include "platform/Big5.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Turns text into the Big5 bytes a store exchanges, so expected byte arrays can hold double-byte
// characters without writing them out by hand.
QByteArray big5(const QString &s) { return Big5::encode(s); }

// Feeds the bytes in pieces of the given sizes (the rest in one piece).
QList<QByteArray> feedInPieces(ReplyFramer &f, const QByteArray &bytes, const QList<int> &sizes)
{
    QList<QByteArray> out;
    qsizetype pos = 0;
    for (int n : sizes) {
        // QByteArray::mid past the end yields an empty piece, so sizes larger than the input feed
        // empty pieces rather than failing.
        out += f.feed(bytes.mid(pos, n));
        pos += n;
    }
    // Whatever the listed sizes did not cover goes in as one last piece; for sizes {5} on 20 bytes
    // that is bytes 5 to 19.
    out += f.feed(bytes.mid(pos));
    return out;
}

} // namespace

TEST(StoreRequest, FieldsInOrderEndedByCharacter3InBig5)
{
    // Fixed widths in order: application id (4), command (6), code (2), then the data and one
    // character 3; no separator between fields.
    EXPECT_EQ(StoreProtocol::buildRequest("QV71", "SELECT", "04", "SELECT 1"), QByteArray("QV71SELECT04SELECT 1\x03"));
    EXPECT_EQ(StoreProtocol::buildRequest("QV71", "TCPCNT", "00", ""), QByteArray("QV71TCPCNT00\x03"));
    EXPECT_EQ(StoreProtocol::buildRequest("QV71", "SELECT", "00", QStringLiteral("甲")), QByteArray("QV71SELECT00\xa5\xd2\x03"));
    EXPECT_EQ(StoreProtocol::buildRequest("QV71", "UPDPWD", "00", " UpdatePwd abc"), QByteArray("QV71UPDPWD00 UpdatePwd abc\x03"));
    // A broadcast carries no command or code fields: only "UMSG", the Big5 text and the
    // terminator.
    EXPECT_EQ(StoreProtocol::buildBroadcast(QStringLiteral("開店")), QByteArray("UMSG") + big5(QStringLiteral("開店")) + '\x03');
}

TEST(StoreRequest, TextThatCannotTravelUnchangedIsRefused)
{
    struct Case { QString app, cmd, code, data; } cases[] = {
        {"QV7", "SELECT", "00", "x"},          // short application id would shift every field
        {"QV711", "SELECT", "00", "x"},
        {"QV71", "SELEC", "00", "x"},
        {"QV71", "SELECT", "0", "x"},
        {"QV71", "SELECT", "00", QStringLiteral("a\x03" "b")},  // would end the message early
        {"QV71", "SELECT", "00", QStringLiteral("😀")},         // no Big5 form
    };
    // Every case must throw AppError; the streamed id and data name the case that did not.
    for (const Case &c : cases)
        EXPECT_THROW(StoreProtocol::buildRequest(c.app, c.cmd, c.code, c.data), AppError) << c.app.toStdString() << c.data.toStdString();
}

// Whatever sends text a store could not be sent as typed, the refusal is the
// one box's whole text: in Chinese, each place (by line, in a text of several)
// with the characters' codes, never the characters themselves (a box draws
// them as empty squares), with nothing sent.
TEST(StoreRequest, TextWithoutBig5FormIsRefusedByPlaceAndCode)
{
    // The name labels the trace, refused is the character that must never appear in the text, and
    // place is one whole line the text must hold.
    const struct {
        const char *name;
        QString data, refused, place;
    } cases[] = {
        {"emoji", QStringLiteral("請回電\U0001F382"), QStringLiteral("\U0001F382"), QStringLiteral("  傳送內容: U+1F382")},
        {"supplementary ideograph", QStringLiteral("\U00020000"), QStringLiteral("\U00020000"),
         QStringLiteral("  傳送內容: U+20000")},
        {"on a later line", QStringLiteral("今日公休\r\nCaf\u00E9"), QStringLiteral("\u00E9"),
         QStringLiteral("  第 2 行, 傳送內容: U+00E9")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            StoreProtocol::buildRequest("QV71", "RTMSGF", "00", c.data);
            // Reached only when buildRequest returned instead of throwing.
            ADD_FAILURE() << "built";
        } catch (const AppError &e) {
            const QString why = e.description();
            EXPECT_TRUE(e.plain());
            EXPECT_TRUE(why.contains(QStringLiteral("Big5 沒有的字"))) << why.toStdString();
            // The place must match a whole line after splitting on CRLF, e.g. é on the second line
            // of "今日公休\r\nCafé" gives "  第 2 行, 傳送內容: U+00E9".
            EXPECT_TRUE(why.split(QStringLiteral("\r\n")).contains(c.place)) << why.toStdString();
            EXPECT_FALSE(why.contains(c.refused)) << why.toStdString();
        }
    }
    // Several texts at once: each that cannot travel is named, each code once.
    const QString why = StoreProtocol::unsendable({{QStringLiteral("使用者代號"), QStringLiteral("A01")},
                                                   {QStringLiteral("使用者名稱"), QStringLiteral("王\U0001F382\U0001F382")}});
    // Dropping the first line leaves one line per field that cannot travel; the field A01 is
    // absent and the emoji, given twice, is named once.
    EXPECT_EQ(why.split(QStringLiteral("\r\n")).mid(1), QStringList{QStringLiteral("  使用者名稱: U+1F382")});
    // When every field has a Big5 form, the result is empty.
    EXPECT_TRUE(StoreProtocol::unsendable({{QStringLiteral("訊息"), QStringLiteral("今日公休")}}).isEmpty());
}

TEST(ReplyFramer, PiecesAreGatheredUntilTheTerminator)
{
    // The Big5 characters make some cuts fall between the two bytes of one character.
    const QByteArray reply = QByteArray("QV71SELECT00000001a\tb;") + big5(QStringLiteral("甲乙")) + "\t1\x03";
    // Every way of cutting the reply in two, including inside a double-byte
    // character and just before the terminator.
    for (int cut = 0; cut <= reply.size(); ++cut) {
        ReplyFramer f;
        const QList<QByteArray> got = feedInPieces(f, reply, {cut});
        ASSERT_EQ(got.size(), 1) << cut;
        // The framer hands back each reply without its terminating character 3.
        EXPECT_EQ(got.first(), reply.chopped(1));
        EXPECT_EQ(f.heldSize(), 0);
    }
    // Byte by byte.
    ReplyFramer f;
    QList<QByteArray> got;
    for (char b : reply)
        got += f.feed(QByteArray(1, b));
    ASSERT_EQ(got.size(), 1);
    // Feeding one byte at a time must still give one reply, whose data decodes back to the
    // original text.
    EXPECT_EQ(StoreReply::parse(got.first()).data, QStringLiteral("a\tb;甲乙\t1"));
}

TEST(ReplyFramer, TextAfterTheTerminatorStartsTheNextReply)
{
    ReplyFramer f;
    // Two complete replies and the start of a third arrive in one feed; the unterminated tail
    // stays held.
    const QList<QByteArray> first = f.feed("QV71SERVER00000000\x03QV71SELECT00000000x\x03QV71QST");
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], QByteArray("QV71SERVER00000000"));
    EXPECT_EQ(first[1], QByteArray("QV71SELECT00000000x"));
    EXPECT_EQ(f.held(), QByteArray("QV71QST"));
    // The held "QV71QST" joins this piece to form a QSTORE reply with data "open".
    const QList<QByteArray> second = f.feed("ORE00000000open\x03");
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(StoreReply::parse(second[0]).data, QStringLiteral("open"));
}

TEST(ReplyFramer, ClearDropsHeldText)
{
    ReplyFramer f;
    f.feed("QV71SELECT00000000half");
    // Without clearing, "half" would be joined to the next reply and its command would be read as
    // SELECT.
    f.clear();
    const QList<QByteArray> got = f.feed("QV71QSTORE00000000ok\x03");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(StoreReply::parse(got[0]).command, QStringLiteral("QSTORE"));
}

TEST(ReplyFramer, LongRepliesAndTheHeldLimit)
{
    // Far beyond 32,767 characters, terminator at the end.
    QByteArray data(200000, 'x');
    ReplyFramer f;
    QList<QByteArray> got = f.feed("QV71SELECT00000000" + data.left(100000));
    // No terminator has arrived yet, so nothing is handed back while the bytes are held.
    EXPECT_TRUE(got.isEmpty());
    got = f.feed(data.mid(100000) + "\x03");
    ASSERT_EQ(got.size(), 1);
    // The 18-character header is cut off, leaving all 200000 data characters.
    EXPECT_EQ(StoreReply::parse(got[0]).data.size(), 200000);

    // A limit of 1000 held bytes: 1001 bytes without a terminator overflow it, the held bytes are
    // dropped, the overflow is reported once, and the framer takes the next reply normally.
    ReplyFramer small(1000);
    EXPECT_TRUE(small.feed(QByteArray(1001, 'y')).isEmpty());
    EXPECT_TRUE(small.takeOverflow());
    EXPECT_EQ(small.heldSize(), 0);
    EXPECT_EQ(small.feed("QV71SELECT00000000z\x03").size(), 1);
}

TEST(StoreReply, FieldsByPosition)
{
    // The header splits by position: id 0-3, command 4-9, code 10-11, count 12-17, data from 18.
    // "QV71SELECT01 12abcerror" therefore has the count text " 12abc", read as 12, and the data
    // "error".
    struct Case { QByteArray bytes; QString cmd, code; qint32 count; QString data; } cases[] = {
        {"QV71SELECT00000003a;b", "SELECT", "00", 3, "a;b"},
        {"QV71SERVER00123", "SERVER", "00", 123, ""},   // 15 characters: code "00", empty data
        {"QV71SERVER", "SERVER", "", 0, ""},            // 10 characters: empty code
        {"QV71SERVER0", "SERVER", "0", 0, ""},
        {"QV71tcpcnt00      JET", "tcpcnt", "00", 0, "JET"},
        {"QV71SELECT01 12abcerror", "SELECT", "01", 12, "error"},
        {"", "", "", 0, ""},
    };
    for (const Case &c : cases) {
        const StoreReply r = StoreReply::parse(c.bytes);
        EXPECT_EQ(r.command, c.cmd) << c.bytes.constData();
        EXPECT_EQ(r.code, c.code) << c.bytes.constData();
        EXPECT_EQ(r.count, c.count) << c.bytes.constData();
        EXPECT_EQ(r.data, c.data) << c.bytes.constData();
    }
}

TEST(StoreReply, InvalidBig5IsCountedNotLost)
{
    // Two bytes that are not Big5 are counted in invalidBytes; the characters around them are
    // still decoded.
    const StoreReply r = StoreReply::parse(QByteArray("QV71SELECT00000000a\xff\xff" "b"));
    EXPECT_GT(r.invalidBytes, 0);
    EXPECT_TRUE(r.data.startsWith('a'));
    EXPECT_TRUE(r.data.endsWith('b'));
}

TEST(StoreProtocolNumber, LeadingNumericPart)
{
    // Leading spaces are skipped, "1 2" reads as 12, a minus sign is kept, a leading letter gives
    // 0, and an overflowing number stops at the qint32 maximum.
    const std::pair<QString, qint32> cases[] = {
        {"000012", 12}, {"      ", 0}, {"", 0}, {"  7abc", 7}, {"1 2", 12}, {"-3", -3}, {"x1", 0}, {"99999999999", 2147483647},
    };
    for (const auto &[text, n] : cases)
        EXPECT_EQ(StoreProtocol::leadingNumber(text), n) << text.toStdString();
}

TEST(SelectRows, HeaderTrailerAndDBTypeRecords)
{
    // Records are cut at ';' and fields at tabs; the first record is the header, the DBType_
    // record is skipped, and the last record, starting with RECORD_, is a trailer and is dropped.
    const QString data = QStringLiteral("A\tB\tC;1\t2\t3;DBType_JET;4\t5\t6;RECORD_2");
    const SelectRows without = splitSelectData(data, false);
    EXPECT_EQ(without.columnCount, 3);
    EXPECT_EQ(without.header, (QStringList{"A", "B", "C"}));
    ASSERT_EQ(without.rows.size(), 2);
    EXPECT_EQ(without.rows[0], (QStringList{"1", "2", "3"}));
    EXPECT_EQ(without.rows[1], (QStringList{"4", "5", "6"}));
    // With the header wanted, the header record becomes row 0, ahead of the two data rows.
    const SelectRows with = splitSelectData(data, true);
    ASSERT_EQ(with.rows.size(), 3);
    EXPECT_EQ(with.rows[0], (QStringList{"A", "B", "C"}));
}

TEST(SelectRows, RecordRulesTable)
{
    struct Case { QString data; bool withHead; int cols; QList<QStringList> rows; } cases[] = {
        {"A;RECORD_x;1", false, 1, {{"RECORD_x"}, {"1"}}},    // RECORD_ only trails when last
        {"A;1;RECORD_", false, 1, {{"1"}}},
        {"A;DBType_x", true, 1, {{"A"}}},
        {"A\tB;1", false, 2, {{"1", ""}}},                      // missing field left empty
        {"A;1\t2\t3", false, 1, {{"1"}}},                       // extra fields dropped
        {"A\tB", false, 2, {}},
        {"A;", false, 1, {{""}}},                              // an empty last record is a row
        // with the header wanted, record 0 follows the same rules
        {"DBType_JET;1", true, 1, {{"1"}}},
        {"RECORD_3", true, 1, {}},                             // record 0 is also the last
        {"RECORD_3;1", true, 1, {{"RECORD_3"}, {"1"}}},        // not last: a row
        {"DBType_JET;1", false, 1, {{"1"}}},
    };
    for (const Case &c : cases) {
        const SelectRows r = splitSelectData(c.data, c.withHead);
        EXPECT_EQ(r.columnCount, c.cols) << c.data.toStdString();
        EXPECT_EQ(r.rows, c.rows) << c.data.toStdString();
    }
}

TEST(DataDisp, RecordsEndedByCharacter3)
{
    ReplyTable g(1);
    g.addRow({"old"});
    // Each record ends with character 3; the expected four rows, with "a" in row 1, mean the "old"
    // row is not kept beside the three records.
    ASSERT_TRUE(DataDisp(QStringLiteral("1\ta\x03" "2\tb\x03" "3\tc\x03"), g));
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g.text(3, 0), QStringLiteral("3"));
}

TEST(ProcessMsg, CountCheckedAgainstRows)
{
    // A count that differs from the number of records returns false with its status, yet the
    // records are still shown; empty data with count 0 leaves only the table's first row.
    struct Case { QString kind; QString data; qint32 count; bool result; QString status; int rows; } cases[] = {
        {"Q_OCHECK", "1\x03" "2\x03" "3\x03", 3, true, QStringLiteral("總筆數：3"), 4},
        {"Q_OCHECK", "1\x03" "2\x03" "3\x03", 4, false, QStringLiteral("筆數不對"), 4},
        {"Q_OCHECK", "", 0, true, QStringLiteral("總筆數：0"), 1},
    };
    for (const Case &c : cases) {
        ReplyTable fg1(1);
        QString status;
        ReplyDisplayTargets t;
        t.fg1 = &fg1;
        // The status line is captured here instead of being shown.
        t.dispElaMsg = [&](const QString &s) { status = s; };
        EXPECT_EQ(ProcessMsg(c.kind, c.data, c.count, t), c.result);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(fg1.rowCount(), c.rows);
    }
}

TEST(ProcessMsg, KindsChooseTheirTarget)
{
    ReplyTable fg1(1), fg3(1), fgINV(1), fgProd(1);
    QString msg;
    bool page0 = false;
    // The fields in order: fg1, fg3, fgINV, fgProd, the message callback, the page-0 callback, and
    // an empty last one.
    ReplyDisplayTargets t{&fg1, &fg3, &fgINV, &fgProd, [&](const QString &s) { msg = s; }, [&] { page0 = true; }, {}};
    // Each table kind fills its own table; two rows are its first row plus the one record.
    EXPECT_TRUE(ProcessMsg("Q_MCHECK", "a\x03", 1, t));
    EXPECT_EQ(fg3.rowCount(), 2);
    EXPECT_TRUE(ProcessMsg("Q_INVOICE", "a\x03", 1, t));
    EXPECT_EQ(fgINV.rowCount(), 2);
    EXPECT_TRUE(ProcessMsg("Q_PRODRPT", "a\x03", 1, t));
    EXPECT_EQ(fgProd.rowCount(), 2);
    // QSTORE data goes to the message callback, not to a table.
    EXPECT_TRUE(ProcessMsg("QSTORE", QStringLiteral("營業中"), 0, t));
    EXPECT_EQ(msg, QStringLiteral("營業中"));
    // An empty kind calls the page-0 callback.
    EXPECT_TRUE(ProcessMsg("", "", 0, t));
    EXPECT_TRUE(page0);
}
