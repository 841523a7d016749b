// The store list in both modes: ip.txt in the program folder, and the
// head-office table `store` (PostgreSQL test cluster).
#include "MainWindowFixture.h"

#include "core/DbFixture.h"
#include "core/basQVSQ.h"
#include "main/StoreListSource.h"
#include "platform/Big5.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using namespace qv;
using qvtest::MainWindowTest;
using qvtest::ProgramEnded;

// With catalog and logins left at their defaults, PGSQL builds an ODBC driver string with
// PORT=5432 and the upper-case login KXSA, while SQL builds an OLE DB string with the lower-case
// login kxsa and no port. The second half parses the built string back with
// DbParams::fromConnectionString. A password holding ';', '=', '}' or a trailing space must come
// back whole rather than add or cut keys.
TEST(StoreListSource, ConnectionStringsKeepTheirFieldsAndBraceWhatWouldBreakThem)
{
    StoreListDbSettings s;
    s.provider = "PGSQL";
    s.server = "hq.example";
    s.password = "pw";
    EXPECT_EQ(s.connectionString(), "DRIVER={PostgreSQL Unicode};PORT=5432;SERVER=hq.example;DATABASE=VHQ;UID=KXSA;PWD=pw");
    s.provider = "SQL";
    EXPECT_EQ(s.connectionString(), "Provider=SQLOLEDB;Data Source=hq.example;Initial Catalog=VHQ;User ID=kxsa;Password=pw");
    // For SQL Server a port is joined to the server inside Data Source as "host,port", so server
    // hq.example with port 1500 gives "hq.example,1500".
    s.port = "1500";
    EXPECT_EQ(s.connectionString(), "Provider=SQLOLEDB;Data Source=hq.example,1500;Initial Catalog=VHQ;User ID=kxsa;Password=pw");
    // A password cannot smuggle in keys of its own.
    s.password = "a;UID=sa";
    // The port 1500 set above is still in s, which is why the parsed port is 1500 and not the
    // PostgreSQL default 5432.
    s.provider = "PGSQL";
    const DbParams p = DbParams::fromConnectionString(s.connectionString());
    EXPECT_EQ(p.password, "a;UID=sa");
    EXPECT_EQ(p.user, "KXSA");
    EXPECT_EQ(p.port, 1500);
    // A closing brace inside the value and a trailing blank are both kept: the round trip must
    // return exactly "x}y ", space included.
    s.password = "x}y ";
    EXPECT_EQ(DbParams::fromConnectionString(s.connectionString()).password, "x}y ");
}

// fromIni reads the provider without regard to case ("pgsql" and "Sql" both turn database mode
// on). Absent keys fall back to catalog VHQ, logins KXSA and kxsa, and new-store password 8527.
TEST(StoreListSource, SettingsWithTheirDefaults)
{
    qvtest::TestFolder dir;
    dir.writeIni({"DBProvider=pgsql", "DBSource=srv"});
    StoreListDbSettings s = StoreListDbSettings::fromIni(gBase.gsIniFile);
    EXPECT_TRUE(s.databaseMode());
    EXPECT_TRUE(s.isPostgres());
    EXPECT_EQ(s.catalog, "VHQ");
    EXPECT_EQ(s.loginPG, "KXSA");
    EXPECT_EQ(s.loginSQL, "kxsa");
    // newStorePassword takes the ini path rather than the settings object, so it is checked on its
    // own after each write.
    EXPECT_EQ(newStorePassword(gBase.gsIniFile), "8527");
    dir.writeIni({"DBProvider=Sql", "HQCatalog=HQ2", "HQLoginPG=pg", "HQLoginSQL=ms", "NewStorePwd=0000",
                  QStringLiteral("DBPWD=") + EncryptForIni("dbpw")});
    s = StoreListDbSettings::fromIni(gBase.gsIniFile);
    EXPECT_TRUE(s.databaseMode());
    EXPECT_FALSE(s.isPostgres());
    EXPECT_EQ(s.catalog, "HQ2");
    EXPECT_EQ(s.loginPG, "pg");
    EXPECT_EQ(s.loginSQL, "ms");
    EXPECT_EQ(s.password, "dbpw");
    EXPECT_EQ(newStorePassword(gBase.gsIniFile), "0000");
    // An empty provider, ACCESS and the abbreviation PG all leave database mode off, unlike the
    // pgsql and Sql spellings above.
    for (const char *v : {"", "ACCESS", "PG"}) {
        dir.writeIni({QStringLiteral("DBProvider=") + v});
        EXPECT_FALSE(StoreListDbSettings::fromIni(gBase.gsIniFile).databaseMode()) << v;
    }
}

namespace {

// Each test of this fixture starts with DBProvider=ACCESS, so the window takes its store list from
// ip.txt instead of the head office.
class FileMode : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The ini is written after the base SetUp and before any test calls open(), so the window
        // already sees file mode when it loads.
        dir->writeIni({"DBProvider=ACCESS"});
    }
};

} // namespace

// A grid holds one heading row plus one row per line of ip.txt. Two stores give rows() == 3 with
// one fixed row, in both the editable fgIP and the status grid fgStore.
TEST_F(FileMode, BothGridsReadIpTxtAndTheEditButtonsShow)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,02-1,A1,4001"), QStringLiteral("二號店,10.0.0.2,2222,,,")});
    open();
    const FlexGrid &ip = grid("fgIP");
    ASSERT_EQ(ip.rows(), 3);
    EXPECT_EQ(ip.fixedRows(), 1);
    EXPECT_EQ(ip.textMatrix(0, 0), QStringLiteral("店名"));
    // rowText joins the six columns with the given separator, so a line from the file comes back
    // unchanged, trailing empty fields included.
    EXPECT_EQ(ip.rowText(1, u','), QStringLiteral("一號店,10.0.0.1,1111,02-1,A1,4001"));
    const FlexGrid &store = grid("fgStore");
    ASSERT_EQ(store.rows(), 3);
    EXPECT_EQ(store.textMatrix(2, 0), QStringLiteral("二號店"));
    for (const char *b : {"cmdAddStore", "cmdDelStore", "cmdSave"})
        EXPECT_TRUE(shown(b)) << b;
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// Without writeStoreList there is no ip.txt. open() must post exactly one "File Not Found:"
// message and leave each grid at its heading row.
TEST_F(FileMode, AMissingFileIsReportedOnceAndLeavesNoStore)
{
    open();
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.startsWith("File Not Found:"));
    EXPECT_EQ(grid("fgIP").rows(), 1);
    EXPECT_EQ(grid("fgStore").rows(), 1);
    // With no data row the current row stays below 1, on the heading or before it.
    EXPECT_EQ(grid("fgIP").row() < 1, true);
}

// The file is built by hand: a Big5 heading and first store, then a line whose first byte is not
// valid Big5. One message naming Big5 is expected, and the bad line still becomes a row.
TEST_F(FileMode, ABadBig5LineIsReportedOnceAndBothGridsKeepTheRows)
{
    // The bytes are written directly rather than through writeStoreList, so a byte that does not
    // decode can be put into the file.
    QByteArray bytes = Big5::encode(QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n一號店,10.0.0.1,1111,,,4001\r\n"));
    bytes += QByteArray("\xA4,10.0.0.2,2222,,,\r\n");
    dir->writeBytes("ip.txt", bytes);
    open();
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_NE(prompt.messages()[0].text.indexOf("Big5"), -1);
    const FlexGrid &ip = grid("fgIP");
    const FlexGrid &store = grid("fgStore");
    ASSERT_EQ(ip.rows(), 3);
    ASSERT_EQ(store.rows(), 3);
    EXPECT_EQ(store.fixedRows(), 1);
    // fgStore must match fgIP row for row, heading included, whatever the decoder made of the bad
    // byte.
    for (int r = 0; r < ip.rows(); ++r)
        EXPECT_EQ(store.rowText(r, u','), ip.rowText(r, u',')) << r;
}

// Edits stay in fgIP until cmdSave. The save writes Big5 text with CRLF line ends, the heading
// line first, and then refreshes fgStore from it.
TEST_F(FileMode, AddDeleteSaveAndClick)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,,,")});
    open();
    FlexGrid &ip = grid("fgIP");
    // Adding a store appends a row with an empty name and the default new-store password 8527
    // (NewStorePwd is not set here). It also puts the cursor on column 0 of the new row.
    find<QPushButton>("cmdAddStore")->click();
    ASSERT_EQ(ip.rows(), 3);
    EXPECT_EQ(ip.textMatrix(2, 2), "8527");
    EXPECT_EQ(ip.textMatrix(2, 0), "");
    EXPECT_EQ(ip.row(), 2);
    EXPECT_EQ(ip.col(), 0);
    ip.setTextMatrix(2, 0, QStringLiteral("新店"));
    ip.setTextMatrix(2, 1, "10.0.0.9");

    // the heading row cannot be deleted
    ip.setRow(0);
    // The current row is the heading, so delete leaves all three rows in place.
    find<QPushButton>("cmdDelStore")->click();
    EXPECT_EQ(ip.rows(), 3);

    // a click on the heading leaves the address box alone; a data row fills it
    find<QLineEdit>("txtHostIP")->setText("keep");
    // fgIP_Click is called directly. On a data row it copies column 1, the IP address, into
    // txtHostIP; on row 0 it leaves the box as it was.
    w->storeList().fgIP_Click();
    EXPECT_EQ(text("txtHostIP"), "keep");
    ip.setRow(2);
    w->storeList().fgIP_Click();
    EXPECT_EQ(text("txtHostIP"), "10.0.0.9");

    // nothing is written before the save
    EXPECT_EQ(grid("fgStore").rows(), 2);
    find<QPushButton>("cmdSave")->click();
    // Expected file: the heading line, then one CRLF-terminated line per data row in grid order,
    // with empty columns kept as empty fields.
    EXPECT_EQ(Big5::decode(dir->readBytes("ip.txt")),
              QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n一號店,10.0.0.1,1111,,,\r\n新店,10.0.0.9,8527,,,\r\n"));
    ASSERT_EQ(grid("fgStore").rows(), 3);
    EXPECT_EQ(grid("fgStore").textMatrix(2, 0), QStringLiteral("新店"));

    // Deleting row 1 removes the first store, and 新店 moves up to row 1.
    ip.setRow(1);
    find<QPushButton>("cmdDelStore")->click();
    EXPECT_EQ(ip.rows(), 2);
    EXPECT_EQ(ip.textMatrix(1, 0), QStringLiteral("新店"));
}

// NewStorePwd in the ini replaces the default 8527. With no store in the list, the added row is
// row 1, just under the heading.
TEST_F(FileMode, NewStorePasswordComesFromTheSettings)
{
    dir->writeIni({"NewStorePwd=4321"});
    writeStoreList({});
    open();
    find<QPushButton>("cmdAddStore")->click();
    EXPECT_EQ(grid("fgIP").textMatrix(1, 2), "4321");
}

// A comma inside a cell would add a field to the comma-separated line, so the save is refused.
// ip.txt stays byte for byte as before, and the failure is logged in QV71SQ.ERR under
// fmQVSQ_cmdSave_Click.
TEST_F(FileMode, AFailedSaveKeepsTheOldFile)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,,,")});
    open();
    const QByteArray before = dir->readBytes("ip.txt");
    FlexGrid &ip = grid("fgIP");
    ip.setTextMatrix(1, 3, QStringLiteral("a,b")); // a comma the file cannot hold
    find<QPushButton>("cmdSave")->click();
    EXPECT_EQ(dir->readBytes("ip.txt"), before);
    // The error log is Big5 text as well, so it is decoded before searching.
    EXPECT_NE(Big5::decode(dir->readBytes("QV71SQ.ERR")).indexOf("fmQVSQ_cmdSave_Click"), -1);
}

// The window is shown first because a hidden widget does not take focus. Return is sent as a real
// key event to the grid view and must move focus to another widget.
TEST_F(FileMode, EnterInTheStoreGridMovesTheFocusOn)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,,,")});
    open();
    w->show();
    auto *fg = find<FlexGridView>("fgIP");
    fg->setFocus();
    QApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(fg, &enter);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), fg);
}

// The window must be active for QTest key clicks to reach the focus widget. editing() is true when
// a child of the grid view, an in-place editor, holds focus.
TEST_F(FileMode, TypingIntoAStoreCellEditsItButNotInTheReadOnlyList)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,,,")});
    open();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto *fg = find<FlexGridView>("fgIP");
    FlexGrid &ip = fg->grid();
    fg->setFocus();
    ip.setCurrent(1, 3);
    // An editor in the grid takes the keys from the first one on.
    const auto editing = [fg] { return QApplication::focusWidget() != fg && fg->isAncestorOf(QApplication::focusWidget()); };
    // The first key both opens the editor and becomes its first character, so "0" followed by
    // "2-77" gives "02-77" with nothing lost.
    QTest::keyClick(QApplication::focusWidget(), '0');
    EXPECT_TRUE(editing());
    for (const char k : QByteArray("2-77"))
        QTest::keyClick(QApplication::focusWidget(), k);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();   // the editor hands its text over once the key is done
    EXPECT_EQ(ip.textMatrix(1, 3), "02-77") << ip.rowText(1, u',').toStdString();

    // The head-office list cannot be edited: typing changes nothing.
    w->storeList().showFileButtons(false);
    fg->setFocus();
    ip.setCurrent(1, 4);
    QTest::keyClicks(fg, "9");
    EXPECT_FALSE(editing());
    EXPECT_EQ(ip.textMatrix(1, 4), "");
}

// fgStore must make column 0 as wide as the widest name in the grid's own font, keep the view at
// least that wide and hide every other column.
TEST_F(FileMode, TheLiveStatusStoreListShowsWholeNames)
{
    const QString longName = QStringLiteral("台北市信義區松仁路旗艦一號店");
    writeStoreList({longName + ",10.0.0.1,1111,,,", QStringLiteral("二號店,10.0.0.2,2222,,,")});
    open();
    auto *fs = find<FlexGridView>("fgStore");
    // The name is measured with QFontMetrics of the grid's font, the font the cells are painted
    // with.
    const auto nameFits = [&](const QString &name) {
        const int needed = QFontMetrics(fs->grid().font()).horizontalAdvance(name);
        EXPECT_GE(fs->columnWidth(0), needed) << name.toStdString();
        EXPECT_GE(fs->minimumWidth(), fs->columnWidth(0));
        for (int c = 1; c < fs->grid().cols(); ++c)
            EXPECT_TRUE(fs->isColumnHidden(c)) << c;
    };
    nameFits(longName);
    // A longer name saved from the setup page widens the column again.
    grid("fgIP").setTextMatrix(2, 0, longName + QStringLiteral("二館"));
    // fgStore takes its rows from fgIP only on save, so the width is checked after the click.
    find<QPushButton>("cmdSave")->click();
    ASSERT_EQ(fs->grid().textMatrix(2, 0), longName + QStringLiteral("二館"));
    nameFits(longName + QStringLiteral("二館"));
}

// Return on a focused push button must press it, so one store is added and fgIP grows from 2 to 3
// rows.
TEST_F(FileMode, EnterOnAFocusedButtonOfTheMainWindowPressesIt)
{
    writeStoreList({QStringLiteral("一號店,10.0.0.1,1111,,,")});
    open();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto *add = find<QPushButton>("cmdAddStore");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(grid("fgIP").rows(), 3);
}

// --- database mode -------------------------------------------------------------

TEST_F(MainWindowTest, DatabaseModeThatCannotConnectShowsTheMessageAndEnds)
{
    // PostgreSQL through QPSQL, SQL Server through ODBC (FreeTDS); nothing listens on port 1.
    for (const char *provider : {"pgsql", "PGSQL", "Sql", "SQL"}) {
        SCOPED_TRACE(provider);
        // The provider is upper-cased so both spellings pick the same source. For PostgreSQL the
        // source is an absolute path, which the PostgreSQL client takes as a socket folder; it
        // does not exist, so that connection fails as well.
        const QString source = QString::fromLatin1(provider).toUpper() == "PGSQL" ? "/nonexistent-socket-folder" : "127.0.0.1";
        dir->writeIni({QStringLiteral("DBProvider=") + provider, "DBSource=" + source, "DBPort=1"});
        // open() ends the program by throwing ProgramEnded. Catching it lets the loop go on with
        // the next provider spelling.
        bool ended = false;
        try {
            open();
        } catch (const ProgramEnded &) {
            ended = true;
        }
        EXPECT_TRUE(ended);
        // The message went through the timed window, not a message box.
        EXPECT_TRUE(prompt.messages().isEmpty());
        // Lets pending events, such as those of the timed message window, run before the next
        // provider is tried.
        QApplication::processEvents();
    }
}

namespace {

// Skips when no PostgreSQL test cluster is set. Otherwise it creates a scratch database with a
// store table of three rows in mixed zone and list order, and points the ini at it.
class DatabaseMode : public MainWindowTest {
protected:
    void SetUp() override
    {
        if (!qvtest::pgAvailable())
            GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
        MainWindowTest::SetUp();
        db = std::make_unique<qvtest::ScratchDb>(qvtest::Backend::PG, *dir);
        Database cn;
        // An ASSERT in SetUp stops the test when the scratch database cannot be opened, and prints
        // the driver's error.
        ASSERT_TRUE(cn.open(db->params())) << cn.lastError().toStdString();
        cn.execute("CREATE TABLE store (StoreID varchar(20), IPAddr varchar(40), Remark varchar(40), "
                   "zoneno int, listno int)");
        // Rows go in as (zone 2, list 1), (1, 2), (1, 1). Sorting by zone, then list, must give
        // 台北店, S01, S03. S03's NULL Remark shows as an empty password column.
        cn.execute(QStringLiteral("INSERT INTO store VALUES ('S03', '127.0.0.3', NULL, 2, 1), "
                                  "('S01', '127.0.0.1', 'pw1', 1, 2), ('台北店', '127.0.0.2', 'pw2', 1, 1)"));
        const DbParams &p = db->params();
        // Host, port, user and name all come from the scratch database, so the window connects to
        // exactly this database through the PG login and catalog keys read by fromIni.
        dir->writeIni({"DBProvider=pgsql", "DBSource=" + p.host, "DBPort=" + QString::number(p.port),
                       "HQLoginPG=" + p.user, "HQCatalog=" + p.name});
    }
    void TearDown() override
    {
        // The base teardown runs before db.reset(), so the scratch database outlives the window.
        MainWindowTest::TearDown();
        db.reset();
    }
    std::unique_ptr<qvtest::ScratchDb> db;
};

} // namespace

// Both grids get the same six-column heading as in file mode (storeListHeader), and one row per
// store sorted by zone, then list number.
TEST_F(DatabaseMode, TheStoreTableFillsBothGridsInZoneAndListOrder)
{
    open();
    EXPECT_TRUE(prompt.messages().isEmpty());
    for (const char *g : {"fgIP", "fgStore"}) {
        const FlexGrid &grd = grid(g);
        ASSERT_EQ(grd.rows(), 4) << g;
        EXPECT_EQ(grd.cols(), 6);
        EXPECT_EQ(grd.formatString(), storeListHeader());
        // StoreID goes to column 0, IPAddr to 1 and Remark to 2, which is the password column; the
        // last three columns stay empty.
        EXPECT_EQ(grd.rowText(1, u','), QStringLiteral("台北店,127.0.0.2,pw2,,,"));
        EXPECT_EQ(grd.rowText(2, u','), QStringLiteral("S01,127.0.0.1,pw1,,,"));
        EXPECT_EQ(grd.rowText(3, u','), QStringLiteral("S03,127.0.0.3,,,,"));
    }
    // The head-office list cannot be edited here, so add, delete and save stay hidden.
    for (const char *b : {"cmdAddStore", "cmdDelStore", "cmdSave"})
        EXPECT_FALSE(shown(b)) << b;
}

// Every setting but the catalog points at the working scratch cluster. An unknown catalog must
// still end the program.
TEST_F(DatabaseMode, AWrongCatalogEndsTheProgram)
{
    const DbParams &p = db->params();
    dir->writeIni({"DBProvider=PGSQL", "DBSource=" + p.host, "DBPort=" + QString::number(p.port),
                   "HQLoginPG=" + p.user, "HQCatalog=no_such_catalog"});
    EXPECT_THROW(open(), ProgramEnded);
}
