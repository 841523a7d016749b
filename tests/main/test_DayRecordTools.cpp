// The day-record tools: the head-office edit mode and the invoice number
// change on SQLite and PostgreSQL, the look-up text blocks, and the exports.
#include "MainWindowFixture.h"

#include "core/DbFixture.h"
#include "core/fdQV3.h"
#include "main/DayQueries.h"
#include "main/DayRecordExport.h"
#include "main/DayRecordPages.h"
#include "main/HQEditMode.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"
#include "support/CardCases.h"
#include "support/DialogDriver.h"
#include "support/FileText.h"
#include "support/HeldElsewhere.h"
#include "support/QStringPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace qv;
using qvtest::Backend;

namespace {

class EditMode : public qvtest::MainWindowTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::PG && !qvtest::pgAvailable())
            GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
        MainWindowTest::SetUp();
        gBase.gsToday = QStringLiteral("2026/11/05");
        gBase.gsComputerName = QStringLiteral("HQ-PC1");
        db = std::make_unique<qvtest::ScratchDb>(GetParam(), *dir);
        ASSERT_TRUE(OpenHQWith(db->params(), true, true));
        dir->writeIni({"TAB_INV=Y"});
        writeStoreList({});
        open();
        prompt.clear();
        day = &w->dayRecords();
    }
    void TearDown() override
    {
        w.reset();
        gADO.gcnHQ.setRecorder(nullptr);
        CloseHQ();
        db.reset();
        MainWindowTest::TearDown();
    }
    void setDay(const QString &text) { find<QLineEdit>("txtOpDate")->setText(text); }
    void ctrlF5(const char *gridName, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(find<FlexGridView>(QString::fromLatin1(gridName)), Qt::Key_F5, mods);
    }
    QString scalar(const QString &sql)
    {
        Recordset rs = gADO.gcnHQ.query(sql);
        return rs.eof() ? QStringLiteral("<none>") : rs.text(0);
    }
    QString caption() const { return w->elaMsg()->caption(); }
    int col(HQEditMode &m, const char *field) const { return m.column(QString::fromLatin1(field)); }
    // Opens the checks editor on 2026/11/03.
    FlexGrid &openChecks()
    {
        w->MgtSet(QStringLiteral("OPEN"));
        setDay(QStringLiteral("2026/11/03"));
        ctrlF5("fg1");
        EXPECT_TRUE(day->checksEdit().active());
        return grid(QStringLiteral("fg1"));
    }
    FlexGrid &openInvoices()
    {
        w->MgtSet(QStringLiteral("OPEN"));
        setDay(QStringLiteral("2026/11/03"));
        ctrlF5("fgINV");
        EXPECT_TRUE(day->invoicesEdit().active());
        return grid(QStringLiteral("fgINV"));
    }
    int auditRows() { return scalar(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(); }
    QStringList lastAudit()
    {
        Recordset rs = gADO.gcnHQ.query(QStringLiteral("SELECT ActionID, LogMsg, Remark FROM xxAPLOG ORDER BY RNo DESC"));
        return rs.eof() ? QStringList() : QStringList{rs.text(0), rs.text(1), rs.text(2)};
    }

    std::unique_ptr<qvtest::ScratchDb> db;
    DayRecordPages *day = nullptr;
};

} // namespace

TEST_P(EditMode, OnlyCtrlAloneWithF5AndTheLockOpenStartsIt)
{
    setDay(QStringLiteral("2026/11/03"));
    EXPECT_EQ(find<QLineEdit>("txtProcDate")->text(), "2026/11/03"); // follows the query date
    FlexGrid &g = grid("fg1");
    ctrlF5("fg1"); // lock closed
    EXPECT_FALSE(g.editable());
    w->MgtSet(QStringLiteral("OPEN"));
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::AltModifier)})
        ctrlF5("fg1", m);
    EXPECT_FALSE(g.editable());

    ctrlF5("fg1");
    const int records = scalar(QStringLiteral("SELECT count(*) FROM OCHECK WHERE OPDate = '2026/11/03'")).toInt();
    ASSERT_GT(records, 0);
    EXPECT_TRUE(g.editable());
    EXPECT_EQ(g.rows(), 1 + records);
    EXPECT_EQ(g.backColor(), FlexGrid::fromBgr(0x80FFFF));
    EXPECT_EQ(g.selectionMode(), FlexGrid::SelectionFree);
    EXPECT_EQ(g.rowText(0, u'|'), HQEditMode::fields(HQEditMode::Checks).join(u'|'));
    EXPECT_EQ(g.textMatrix(1, 0), "2026/11/03");
    // Sorted by check number, keyed by the head-office RNo in the last column.
    EXPECT_LE(g.textMatrix(1, 3), g.textMatrix(2, 3));
    EXPECT_GT(day->checksEdit().keyOf(1), 0);

    ctrlF5("fgINV");
    EXPECT_EQ(grid("fgINV").rows(), 1 + scalar(QStringLiteral("SELECT count(*) FROM INVOICE WHERE OPDate = '2026/11/03'")).toInt());
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(EditMode, TodayIsRefusedInEitherDateForm)
{
    w->MgtSet(QStringLiteral("OPEN"));
    for (const QString text : {QStringLiteral("2026/11/05"), QStringLiteral("2026/11/5")}) {
        setDay(text);
        ctrlF5("fg1");
        EXPECT_EQ(caption(), QStringLiteral("當日資料無法修訂")) << text.toStdString();
        EXPECT_FALSE(grid("fg1").editable()) << text.toStdString();
        w->elaMsg()->setCaption(QString());
    }
}

TEST_P(EditMode, OneEditWritesTheFieldItsStampAndAnAuditRow)
{
    FlexGrid &g = openChecks();
    HQEditMode &m = day->checksEdit();
    const int c = col(m, "CheckAmt");
    const qint64 key = m.keyOf(1);
    const QString old = g.textMatrix(1, c);
    QList<QPair<QString, QVariantList>> sent;
    gADO.gcnHQ.setRecorder([&](const QString &sql, const QVariantList &binds) { sent.append({sql, binds}); });

    // Through the view's model, as the cell editor hands it over.
    auto *view = find<FlexGridView>("fg1");
    ASSERT_TRUE(view->gridModel()->setData(view->gridModel()->index(0, c), QStringLiteral("999"), Qt::EditRole));
    gADO.gcnHQ.setRecorder(nullptr);

    const QString where = QStringLiteral(" FROM OCHECK WHERE RNo = %1").arg(key);
    EXPECT_EQ(Val(scalar(QStringLiteral("SELECT CheckAmt") + where)), 999);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdDate") + where), "2026/12/12 10:00:00");
    EXPECT_EQ(g.textMatrix(1, c), "999");
    EXPECT_EQ(g.textMatrix(1, col(m, "UpdDate")), "2026/12/12 10:00:00");
    EXPECT_EQ(lastAudit(), (QStringList{QStringLiteral("帳單修改"), QStringLiteral("CheckAmt:") + old + QStringLiteral("->改為:999"),
                                        QStringLiteral("RNo=%1").arg(key)}));
    // One UPDATE of that field and the stamp, values bound, keyed by RNo.
    bool found = false;
    for (const auto &s : sent)
        if (s.first.startsWith(QLatin1String("UPDATE"))) {
            found = true;
            EXPECT_EQ(s.first, "UPDATE OCHECK SET CheckAmt = ?, UpdDate = ? WHERE RNo = ?");
            EXPECT_EQ(s.second, (QVariantList{999.0, QStringLiteral("2026/12/12 10:00:00"), key}));
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(EditMode, AFieldChangedMeanwhileIsRefusedAndTheRowReRead)
{
    FlexGrid &g = openChecks();
    HQEditMode &m = day->checksEdit();
    const qint64 key = m.keyOf(1);
    const int before = auditRows();
    gADO.gcnHQ.execute(QStringLiteral("UPDATE OCHECK SET Remark = 'changed elsewhere' WHERE RNo = ?"), {key});
    EXPECT_FALSE(g.editCell(1, col(m, "Remark"), QStringLiteral("mine")));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("此筆資料已被他人修改, 已重新讀取, 請重新輸入."));
    EXPECT_EQ(g.textMatrix(1, col(m, "Remark")), "changed elsewhere");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Remark FROM OCHECK WHERE RNo = %1").arg(key)), "changed elsewhere");
    EXPECT_EQ(auditRows(), before);
    // Another field of the re-read row is written as usual.
    EXPECT_TRUE(g.editCell(1, col(m, "Remark"), QStringLiteral("mine")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Remark FROM OCHECK WHERE RNo = %1").arg(key)), "mine");
}

TEST_P(EditMode, KeysAndComputedColumnsStayAndNumbersTakeNumbersOnly)
{
    FlexGrid &g = openChecks();
    HQEditMode &m = day->checksEdit();
    for (const char *f : {"RNo", "UpdDate"})
        EXPECT_FALSE(g.canEditCell(1, col(m, f))) << f;
    EXPECT_TRUE(g.canEditCell(1, col(m, "Remark")));
    EXPECT_FALSE(g.canEditCell(0, col(m, "Remark"))); // the heading row
    const qint64 key = m.keyOf(1);
    const QString amt = scalar(QStringLiteral("SELECT CheckAmt FROM OCHECK WHERE RNo = %1").arg(key));
    struct Case {
        const char *field;
        QString text;
        QString message;
    } const refused[] = {
        {"CheckAmt", QStringLiteral("12a"), QStringLiteral("此欄位只能輸入數字: CheckAmt")},
        {"CheckAmt", QStringLiteral("1,000"), QStringLiteral("此欄位只能輸入數字: CheckAmt")},
        {"CustTotal", QStringLiteral("1.5"), QStringLiteral("此欄位只能輸入整數: CustTotal")},
        {"CheckDate", QStringLiteral("2026/02/30"), QStringLiteral("此欄位只能輸入日期: CheckDate")},
    };
    for (const Case &c : refused) {
        prompt.clear();
        const QString before = g.textMatrix(1, col(m, c.field));
        EXPECT_FALSE(g.editCell(1, col(m, c.field), c.text)) << c.field << " " << c.text.toStdString();
        EXPECT_EQ(g.textMatrix(1, col(m, c.field)), before) << c.field << " " << c.text.toStdString();
        ASSERT_EQ(prompt.messages().size(), 1) << c.field << " " << c.text.toStdString();
        EXPECT_EQ(prompt.messages().first().text, c.message);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT CheckAmt FROM OCHECK WHERE RNo = %1").arg(key)), amt);
    // An emptied amount is Null, an emptied text is empty text.
    EXPECT_TRUE(g.editCell(1, col(m, "Discount"), QString()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM OCHECK WHERE Discount IS NULL AND RNo = %1").arg(key)), "1");
    EXPECT_TRUE(g.editCell(1, col(m, "Remark"), QStringLiteral("x")));
    EXPECT_TRUE(g.editCell(1, col(m, "Remark"), QString()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM OCHECK WHERE Remark = '' AND RNo = %1").arg(key)), "1");

    // The invoice editor: Amt is computed, and follows a changed service charge.
    FlexGrid &inv = openInvoices();
    HQEditMode &mi = day->invoicesEdit();
    EXPECT_FALSE(inv.canEditCell(1, col(mi, "Amt")));
    EXPECT_FALSE(inv.canEditCell(1, col(mi, "RNo")));
    const double invAmt = inv.valueMatrix(1, col(mi, "InvAmt"));
    ASSERT_TRUE(inv.editCell(1, col(mi, "SCharge"), QStringLiteral("10")));
    EXPECT_EQ(inv.valueMatrix(1, col(mi, "Amt")), invAmt - 10);
    EXPECT_EQ(lastAudit().value(0), QStringLiteral("發票修改"));
}

TEST_P(EditMode, APageReloadEndsIt)
{
    FlexGrid &g = openChecks();
    emit w->pageLoading(fmQV71SQ::PageChecks, QStringLiteral("2026/11/03"), QString());
    EXPECT_FALSE(day->checksEdit().active());
    EXPECT_FALSE(g.editable());
    EXPECT_EQ(g.backColor(), QColor(Qt::white));
    EXPECT_FALSE(g.editCell(1, 16, QStringLiteral("x")));
}

TEST_P(EditMode, InvoiceNumberChange)
{
    FlexGrid &g = openInvoices();
    HQEditMode &m = day->invoicesEdit();
    g.setRow(1);
    const qint64 key = m.keyOf(1);
    const QString old = g.textMatrix(1, 2);
    const QString where = QStringLiteral(" FROM INVOICE WHERE RNo = %1").arg(key);
    const QString oldStamp = scalar(QStringLiteral("SELECT UpdDate") + where);
    const int before = auditRows();

    qvtest::DialogDriver drv;
    for (const QString no : {QStringLiteral("AB1234567"), QStringLiteral("AB123456789")}) {
        drv.next().type(QStringLiteral("txtDisp"), no).click(QStringLiteral("cmdEnter"));
        day->cmdUpdateInvNo_Click();
        EXPECT_EQ(caption(), QStringLiteral("發票號碼必需是10碼")) << no.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT InvNo") + where), old);
    }
    EXPECT_EQ(auditRows(), before);

    gBase.gsUserID = QStringLiteral("B002");
    drv.next().type(QStringLiteral("txtDisp"), QStringLiteral("AB12345678")).click(QStringLiteral("cmdEnter"));
    day->cmdUpdateInvNo_Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT InvNo") + where), "AB12345678");
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserID") + where), "B002");
    EXPECT_NE(scalar(QStringLiteral("SELECT UpdDate") + where), oldStamp);
    // The row is re-read in the editor's own columns: nothing shifted.
    EXPECT_EQ(g.textMatrix(1, 2), "AB12345678");
    EXPECT_EQ(g.textMatrix(1, col(m, "POSID")), scalar(QStringLiteral("SELECT POSID") + where));
    EXPECT_EQ(g.textMatrix(1, col(m, "UserID")), "B002");
    EXPECT_EQ(auditRows(), before + 1);
    EXPECT_EQ(lastAudit().mid(0, 2), (QStringList{QStringLiteral("發票修改"), QStringLiteral("原號碼:") + old + QStringLiteral("->改為:AB12345678")}));

    // On the store's layout the serial number is the store's: refused without asking.
    emit w->pageLoading(fmQV71SQ::PageInvoice, QStringLiteral("2026/11/03"), QString());
    g.setRow(1);
    day->cmdUpdateInvNo_Click();
    EXPECT_EQ(caption(), QStringLiteral("發票號碼只能在總部修訂模式(Ctrl+F5)下修改.."));
    EXPECT_EQ(drv.done(), 3);
}

namespace {

// From a session of its own, ends every session of the database that waits
// on a lock (as a server going down ends it), until it is stopped.
class LockWaitCutter {
public:
    explicit LockWaitCutter(const DbParams &p) : m_thread([this, p] { run(p); }) {}
    ~LockWaitCutter() { stop(); }
    // Stops it; how many sessions it ended.
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_cuts;
    }

private:
    void run(const DbParams &p)
    {
        Database admin;
        if (!admin.open(p))
            return;
        while (!m_stop) {
            try {
                m_cuts += admin.query(QStringLiteral("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity"
                                                     " WHERE datname = current_database() AND wait_event_type = 'Lock'"))
                              .text(0)
                              .toInt();
            } catch (const DbError &) {
            }
            QThread::msleep(20);
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cuts{0};
    std::thread m_thread;
};

// A login of the test's own on the cluster that may do everything in the
// database except add rows to xxAPLOG; gcnHQ is opened with it meanwhile.
class LoginWithoutAuditRight {
public:
    explicit LoginWithoutAuditRight(const DbParams &admin) : m_admin(admin)
    {
        m_name = QStringLiteral("qvt_edit_%1").arg(QCoreApplication::applicationPid());
        asAdmin({QStringLiteral("DROP ROLE IF EXISTS ") + m_name,
                 QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Ed-2026-pw'").arg(m_name),
                 QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + m_name,
                 QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO ") + m_name,
                 QStringLiteral("REVOKE INSERT ON xxAPLOG FROM ") + m_name});
        DbParams p = admin;
        p.user = m_name;
        p.password = QStringLiteral("Ed-2026-pw");
        CloseHQ();
        m_opened = OpenHQWith(p, false, false);
    }
    ~LoginWithoutAuditRight()
    {
        CloseHQ();
        OpenHQWith(m_admin, false, false);
        asAdmin({QStringLiteral("DROP OWNED BY ") + m_name, QStringLiteral("DROP ROLE IF EXISTS ") + m_name});
    }
    bool opened() const { return m_opened; }

private:
    void asAdmin(const QStringList &statements)
    {
        Database admin;
        if (!admin.open(m_admin))
            return;
        for (const QString &s : statements)
            admin.execute(s);
    }
    DbParams m_admin;
    QString m_name;
    bool m_opened = false;
};

int errorBlocks(const qvtest::TestFolder &dir)
{
    return int(Big5::decode(dir.readBytes(QStringLiteral("QV71SQ.ERR"))).count(QStringLiteral("處理程序:")));
}

const char *const kPgRefuse = "CREATE FUNCTION qvt_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                              " RAISE EXCEPTION 'could not extend file \"base/16384/24601\": No space left on device'"
                              " USING ERRCODE = 'disk_full'; END $$";
const char *const kPgEndSession = "CREATE FUNCTION qvt_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                  " PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NULL; END $$";

} // namespace

// An edit whose audit row cannot be written or committed: the record refused
// (a full disk), the commit refused, the session ended while the commit runs,
// the right to add records taken away, or another session holding the records'
// table while the waiting statement is cut. Neither the change nor its record
// is stored, one message says the change was not saved, and the grid shows what
// the database holds. For a cell and for the invoice number alike.
TEST_P(EditMode, AnEditWhoseRecordCannotBeStoredLeavesNeitherAndSaysSo)
{
    const struct {
        const char *name;
        Backend backend;
        QStringList setup, undo; // run on gcnHQ around the edits
        const char *cause;       // the database's words in the message
        bool withoutAuditRight = false;
        bool lockedAndCut = false;
    } cases[] = {
        {"the record refused: full disk", Backend::SQLite,
         {"CREATE TRIGGER qvt_refuse BEFORE INSERT ON xxAPLOG BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"},
         {"DROP TRIGGER qvt_refuse"}, "database or disk is full"},
        {"the record refused: full disk", Backend::PG,
         {kPgRefuse, "CREATE TRIGGER qvt_refuse BEFORE INSERT ON xxAPLOG FOR EACH ROW EXECUTE FUNCTION qvt_refuse()"},
         {"DROP TRIGGER qvt_refuse ON xxAPLOG", "DROP FUNCTION qvt_refuse()"}, "No space left on device"},
        {"the commit refused", Backend::PG,
         {kPgRefuse, "CREATE CONSTRAINT TRIGGER qvt_refuse AFTER INSERT ON xxAPLOG DEFERRABLE INITIALLY DEFERRED"
                     " FOR EACH ROW EXECUTE FUNCTION qvt_refuse()"},
         {"DROP TRIGGER qvt_refuse ON xxAPLOG", "DROP FUNCTION qvt_refuse()"}, "No space left on device"},
        {"the session ended while the commit runs", Backend::PG,
         {kPgEndSession, "CREATE CONSTRAINT TRIGGER qvt_refuse AFTER INSERT ON xxAPLOG DEFERRABLE INITIALLY DEFERRED"
                         " FOR EACH ROW EXECUTE FUNCTION qvt_refuse()"},
         {"DROP TRIGGER qvt_refuse ON xxAPLOG", "DROP FUNCTION qvt_refuse()"}, "terminating connection"},
        {"no right to add records", Backend::PG, {}, {}, "permission denied for table xxaplog", true},
        {"the records' table held and the wait cut", Backend::PG, {}, {}, "terminating connection", false, true},
    };
    for (const auto &c : cases) {
        if (c.backend != GetParam())
            continue;
        SCOPED_TRACE(c.name);
        FlexGrid &g = openChecks();
        HQEditMode &m = day->checksEdit();
        const int amt = col(m, "CheckAmt");
        const qint64 check = m.keyOf(1);
        const QString checkWhere = QStringLiteral(" FROM OCHECK WHERE RNo = %1").arg(check);
        const QString oldAmt = g.textMatrix(1, amt);
        const QString checkBefore = scalar(QStringLiteral("SELECT CheckAmt || '/' || UpdDate") + checkWhere);
        FlexGrid &inv = openInvoices();
        HQEditMode &mi = day->invoicesEdit();
        inv.setRow(1);
        const qint64 invoice = mi.keyOf(1);
        const QString invWhere = QStringLiteral(" FROM INVOICE WHERE RNo = %1").arg(invoice);
        const QString oldNo = inv.textMatrix(1, 2);
        const QString invBefore = scalar(QStringLiteral("SELECT InvNo || '/' || UpdDate") + invWhere);
        const int audits = auditRows();
        const int blocks = errorBlocks(*dir);
        QApplication::processEvents(); // a new action
        prompt.clear();

        QStringList said;
        bool cellTaken = true;
        QString cellShown, noShown;
        {
            for (const QString &sql : c.setup)
                gADO.gcnHQ.execute(sql);
            std::unique_ptr<LoginWithoutAuditRight> login;
            if (c.withoutAuditRight) {
                login = std::make_unique<LoginWithoutAuditRight>(db->params());
                ASSERT_TRUE(login->opened());
            }
            Database holder;
            std::unique_ptr<LockWaitCutter> cutter;
            if (c.lockedAndCut) {
                ASSERT_TRUE(holder.open(db->params()));
                holder.begin();
                holder.execute(QStringLiteral("LOCK TABLE xxAPLOG IN ACCESS EXCLUSIVE MODE"));
                cutter = std::make_unique<LockWaitCutter>(db->params());
            }

            FlexGrid &checks = openChecks();
            cellTaken = checks.editCell(1, amt, QStringLiteral("999"));
            cellShown = checks.textMatrix(1, amt);
            said << (prompt.messages().isEmpty() ? QString() : prompt.messages().last().text);
            QApplication::processEvents(); // each edit an action of its own
            FlexGrid &invoices = openInvoices();
            invoices.setRow(1);
            qvtest::DialogDriver drv;
            drv.next().type(QStringLiteral("txtDisp"), QStringLiteral("ZZ99999999")).click(QStringLiteral("cmdEnter"));
            day->cmdUpdateInvNo_Click();
            noShown = invoices.textMatrix(1, 2);
            said << (prompt.messages().size() < 2 ? QString() : prompt.messages().last().text);

            if (cutter) {
                EXPECT_EQ(cutter->stop(), 2) << "each edit waited on the records' table";
                holder.rollback();
            }
            login.reset();
            for (const QString &sql : c.undo)
                gADO.gcnHQ.execute(sql);
        }

        EXPECT_FALSE(cellTaken);
        EXPECT_EQ(scalar(QStringLiteral("SELECT CheckAmt || '/' || UpdDate") + checkWhere), checkBefore) << "the change is not stored";
        EXPECT_EQ(scalar(QStringLiteral("SELECT InvNo || '/' || UpdDate") + invWhere), invBefore) << "the change is not stored";
        EXPECT_EQ(auditRows(), audits) << "nor its record";
        EXPECT_EQ(cellShown, oldAmt) << "the grid shows what the database holds";
        EXPECT_EQ(noShown, oldNo) << "the grid shows what the database holds";
        EXPECT_EQ(prompt.messages().size(), 2) << "one message per edit";
        EXPECT_EQ(errorBlocks(*dir), blocks + 2) << "one report per edit";
        const QString changes[] = {QStringLiteral("CheckAmt: ") + oldAmt + QStringLiteral(" -> 999"),
                                   QStringLiteral("發票號碼 ") + oldNo + QStringLiteral(" -> ZZ99999999")};
        for (int i = 0; i < said.size(); ++i) {
            EXPECT_TRUE(said[i].contains(QStringLiteral("修改沒有儲存: ") + changes[i])) << said[i].toStdString();
            EXPECT_TRUE(said[i].contains(QLatin1String(c.cause))) << said[i].toStdString();
        }
    }
    // Once the cause is gone, an edit is stored with its record.
    FlexGrid &g = openChecks();
    const int audits = auditRows();
    EXPECT_TRUE(g.editCell(1, col(day->checksEdit(), "CheckAmt"), QStringLiteral("998")));
    EXPECT_EQ(auditRows(), audits + 1);
}

// The change and its record are committed, and only the reading of the row
// again fails (the server ends the session, or the table is taken away): the
// change is said as saved, and the grid shows the value entered.
TEST_P(EditMode, AStoredEditWhoseRowCannotBeReadAgainIsSaidAsSaved)
{
    const struct {
        const char *name;
        Backend backend;
        bool endSession; // else the table is renamed by another session
        const char *cause;
    } cases[] = {
        {"the table taken away", Backend::SQLite, false, "no such table"},
        {"the table taken away", Backend::PG, false, "does not exist"},
        {"the server ends the session", Backend::PG, true, "terminating connection"},
    };
    int n = 0;
    for (const auto &c : cases) {
        if (c.backend != GetParam())
            continue;
        SCOPED_TRACE(c.name);
        ++n;
        for (const HQEditMode::Kind kind : {HQEditMode::Checks, HQEditMode::Invoices}) {
            const bool checks = kind == HQEditMode::Checks;
            SCOPED_TRACE(checks ? "a cell" : "the invoice number");
            FlexGrid &g = checks ? openChecks() : openInvoices();
            HQEditMode &m = checks ? day->checksEdit() : day->invoicesEdit();
            const QString tbl = HQEditMode::table(kind);
            const int c2 = col(m, checks ? "CheckAmt" : "InvNo");
            const qint64 key = m.keyOf(1);
            const QString old = g.textMatrix(1, c2);
            // A value of its own per case: an unchanged value is no edit.
            const QString entered = checks ? QString::number(770 + n) : QStringLiteral("ZZ7777777") + QString::number(n);
            const int audits = auditRows();
            const QString pid = c.endSession ? scalar(QStringLiteral("SELECT pg_backend_pid()")) : QString();
            QApplication::processEvents(); // a new action
            prompt.clear();

            bool stored = false;
            auto breakRead = [&] {
                Database other;
                ASSERT_TRUE(other.open(db->params()));
                if (c.endSession)
                    other.query(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
                else
                    other.execute(QStringLiteral("ALTER TABLE ") + tbl + QStringLiteral(" RENAME TO qvt_gone"));
            };
            gADO.gcnHQ.setRecorder([&](const QString &sql, const QVariantList &) {
                if (sql.startsWith(QLatin1String("UPDATE")))
                    stored = true;
                else if (stored && sql == HQEditMode::rowSql(kind)) {
                    stored = false;
                    breakRead();
                }
            });
            bool taken = true;
            if (checks) {
                taken = g.editCell(1, c2, entered);
            } else {
                g.setRow(1);
                qvtest::DialogDriver drv;
                drv.next().type(QStringLiteral("txtDisp"), entered).click(QStringLiteral("cmdEnter"));
                day->cmdUpdateInvNo_Click();
            }
            gADO.gcnHQ.setRecorder(nullptr);
            if (!c.endSession) {
                Database other;
                ASSERT_TRUE(other.open(db->params()));
                other.execute(QStringLiteral("ALTER TABLE qvt_gone RENAME TO ") + tbl);
            }

            EXPECT_TRUE(taken);
            EXPECT_EQ(g.textMatrix(1, c2), entered) << "the grid shows the value the database holds";
            const QString held = scalar(QStringLiteral("SELECT ") + (checks ? QStringLiteral("CheckAmt") : QStringLiteral("InvNo"))
                                        + QStringLiteral(" FROM ") + tbl + QStringLiteral(" WHERE RNo = %1").arg(key));
            if (checks)
                EXPECT_EQ(Val(held), 770 + n);
            else
                EXPECT_EQ(held, entered);
            EXPECT_EQ(auditRows(), audits + 1) << "with its record";
            ASSERT_EQ(prompt.messages().size(), 1);
            const QString text = prompt.messages().first().text;
            EXPECT_TRUE(text.contains(QStringLiteral("修改已儲存: ") + (checks ? QStringLiteral("CheckAmt: ") : QStringLiteral("發票號碼 "))
                                        + old + QStringLiteral(" -> ") + entered))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.cause))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("沒有完成"))) << text.toStdString();
            // A stored change is never to be made again.
            EXPECT_TRUE(text.contains(QStringLiteral("不必重新輸入"))) << text.toStdString();
            for (const char *again : {"再做一次", "重做", "再輸入一次"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(again))) << again << " in " << text.toStdString();
        }
    }
}

// An edit the database cannot take now: another session holds the records'
// table (on SQLite another program the whole file), or the database was made
// read-only. The edit waits no longer than a lock is waited on, then one box
// says the cause; neither the change nor its record is stored, and the grid
// shows what the database holds. Once the cause is gone, the edit tried again
// is stored.
TEST_P(EditMode, AnEditTheDatabaseCannotTakeNowIsSaidOnceAndStoredWhenTriedAgain)
{
    // A short lock wait, for every link the program opens.
    DbParams p = db->params();
    p.busyTimeoutMs = 1000;
    ASSERT_TRUE(OpenHQWith(p, false, false));
    const auto asAdmin = [](const QString &sql) {
        Database admin;
        ASSERT_TRUE(admin.open(qvtest::pgParams(QStringLiteral("postgres")))) << admin.lastError().toStdString();
        admin.execute(sql);
    };
    std::unique_ptr<qvtest::HeldElsewhere> hold;
    const struct {
        const char *name;
        Backend backend;
        std::function<void()> breakIt, mend;
        const char *said;
        bool readable = true; // the checks can be read while the cause stays
    } cases[] = {
        {"another program holds the file", Backend::SQLite,
         [&] { hold = std::make_unique<qvtest::HeldElsewhere>(p, QStringList{"BEGIN EXCLUSIVE"}); }, [&] { hold.reset(); }, "鎖住", false},
        {"another session holds the records' table", Backend::PG,
         [&] { hold = std::make_unique<qvtest::HeldElsewhere>(p, QStringList{"BEGIN", "LOCK TABLE xxAPLOG IN ACCESS EXCLUSIVE MODE"}); },
         [&] { hold.reset(); }, "鎖住"},
        {"the database made read-only", Backend::PG,
         [&] {
             asAdmin(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(p.name));
             // The sessions begun before keep what they began with.
             asAdmin(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'").arg(p.name));
         },
         [&] { asAdmin(QStringLiteral("ALTER DATABASE %1 RESET default_transaction_read_only").arg(p.name)); }, "只能讀取"},
    };
    int n = 0;
    for (const auto &c : cases) {
        if (c.backend != GetParam())
            continue;
        SCOPED_TRACE(c.name);
        ++n;
        FlexGrid &g = openChecks();
        HQEditMode &m = day->checksEdit();
        const int amt = col(m, "CheckAmt");
        const QString where = QStringLiteral(" FROM OCHECK WHERE RNo = %1").arg(m.keyOf(1));
        const QString old = g.textMatrix(1, amt);
        const QString before = scalar(QStringLiteral("SELECT CheckAmt || '/' || UpdDate") + where);
        const int audits = auditRows();
        QApplication::processEvents(); // a new action
        prompt.clear();

        c.breakIt();
        if (hold)
            ASSERT_TRUE(hold->held());
        EXPECT_FALSE(g.editCell(1, amt, QString::number(900 + n)));
        EXPECT_EQ(g.textMatrix(1, amt), old) << "the grid shows what the database holds";
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString text = prompt.messages().first().text;
        EXPECT_TRUE(text.contains(QStringLiteral("修改沒有儲存: CheckAmt: ") + old)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
        // The window reads on in a later action while the cause stays.
        QApplication::processEvents();
        if (c.readable)
            EXPECT_EQ(scalar(QStringLiteral("SELECT CheckAmt || '/' || UpdDate") + where), before) << "the change is not stored";
        c.mend();
        QApplication::processEvents();
        EXPECT_EQ(scalar(QStringLiteral("SELECT CheckAmt || '/' || UpdDate") + where), before) << "the change is not stored";
        EXPECT_EQ(auditRows(), audits) << "nor its record";

        // The edit tried again, as the box advises.
        EXPECT_TRUE(g.editCell(1, amt, QString::number(900 + n)));
        EXPECT_EQ(Val(scalar(QStringLiteral("SELECT CheckAmt") + where)), 900 + n);
        EXPECT_EQ(auditRows(), audits + 1);
        EXPECT_EQ(prompt.messages().size(), 1) << prompt.messages().last().text.toStdString();
    }
}

// 存檔 of the checks or the invoices with a character Big5 has no form for in a
// remark: one box names the row by its bill or invoice number, whether the grid
// is the edit mode's (headed by the database's fields; the remark typed there
// and stored) or the page's own (Chinese headings); no file is written.
TEST_P(EditMode, ASaveRefusedForBig5NamesTheRowByItsBillOrInvoiceNumber)
{
    const struct {
        const char *name;
        bool invoices, editMode;
    } layouts[] = {{"bills, edit mode", false, true},
                   {"invoices, edit mode", true, true},
                   {"bills, page grid", false, false},
                   {"invoices, page grid", true, false}};
    for (const auto &l : layouts)
        for (const qvtest::Unmappable &u : qvtest::unmappableCharacters()) {
            SCOPED_TRACE(std::string(l.name) + ", " + u.kind);
            const QString remark = QStringLiteral("生日") + u.text;
            FlexGrid *g = nullptr;
            QString place;
            if (l.editMode) {
                g = l.invoices ? &openInvoices() : &openChecks();
                HQEditMode &m = l.invoices ? day->invoicesEdit() : day->checksEdit();
                const int r = g->rows() - 1;
                ASSERT_GE(r, 2);
                ASSERT_TRUE(g->editCell(r, col(m, "Remark"), remark));
                ASSERT_EQ(g->textMatrix(r, col(m, "Remark")), remark);
                place = (l.invoices ? QStringLiteral("發票號碼 ") + g->textMatrix(r, col(m, "InvNo"))
                                    : QStringLiteral("帳單號碼 ") + g->textMatrix(r, col(m, "CheckNo")))
                            .trimmed()
                      + QStringLiteral(", Remark");
            } else {
                day->checksEdit().end();
                day->invoicesEdit().end();
                g = &grid(l.invoices ? "fgINV" : "fg1");
                g->setRows(1);
                if (l.invoices) {
                    g->setFormatString(QStringLiteral("序號|發票號碼|客戶統編|帳單號|備註說明"));
                    g->appendRows({{"1", "AB00000001", "", "A001", "ok"}, {"2", "AB00000002", "", "A002", remark}});
                    place = QStringLiteral("發票號碼 AB00000002, 備註說明");
                } else {
                    g->setFormatString(QStringLiteral("營業日期|帳單號碼|備註說明"));
                    g->appendRows({{"2026/11/03", "A001", "ok"}, {"2026/11/03", "A002", remark}});
                    place = QStringLiteral("帳單號碼 A002, 備註說明");
                }
            }
            prompt.clear();
            if (l.invoices)
                day->cmdSaveInv_Click();
            else
                day->cmdSaveOCheck_Click();
            const QString file = dir->file(l.invoices ? QStringLiteral("QVSQ_20261212發票.CSV") : QStringLiteral("QVSQ_20261212帳單.CSV"));
            EXPECT_FALSE(QFile::exists(file));
            ASSERT_EQ(prompt.messages().size(), 1);
            const QString msg = prompt.messages().first().text;
            qvtest::expectRefusalNames(msg, QDir::toNativeSeparators(file), {place + QStringLiteral(": ") + u.code}, {});
            EXPECT_FALSE(msg.contains(QStringLiteral(" 列"))) << "a row by its place: " << msg.toStdString();
            EXPECT_FALSE(msg.contains(u.text)) << msg.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, EditMode, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

namespace {
class EditOnAServer : public qvtest::MainWindowTest {
protected:
    // The shared database hq on a cluster of the test's own, the window open
    // on a past day with the administrator lock open.
    void openOnServer(qvtest::OwnPgCluster &cluster, DbParams &p)
    {
        ASSERT_TRUE(cluster.ready());
        ASSERT_NO_FATAL_FAILURE(qvtest::createDatabases(cluster, {"hq"}));
        p = cluster.params(QStringLiteral("hq"));
        gBase.gsToday = QStringLiteral("2026/11/05");
        gBase.gsComputerName = QStringLiteral("HQ-PC1");
        ASSERT_TRUE(OpenHQWith(p, true, true));
        dir->writeIni({"TAB_INV=Y"});
        writeStoreList({});
        open();
        w->MgtSet(QStringLiteral("OPEN"));
        find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/03"));
    }

    struct CheckAmtCell {
        FlexGrid *grid = nullptr;
        int col = -1;
        qint64 key = 0;
    };
    // Reads the day's checks again (Ctrl+F5), in edit mode: the first row's CheckAmt cell.
    void readChecksAgain(CheckAmtCell &cell)
    {
        QTest::keyClick(find<FlexGridView>("fg1"), Qt::Key_F5, Qt::ControlModifier);
        HQEditMode &m = w->dayRecords().checksEdit();
        ASSERT_TRUE(m.active());
        cell = {&grid("fg1"), m.column(QStringLiteral("CheckAmt")), m.keyOf(1)};
    }
};

// A check the commit of a change runs, which sleeps: the commit waits on it.
QStringList slowCommit()
{
    return {"CREATE FUNCTION qvt_slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(30); RETURN NULL; END $$",
            "CREATE CONSTRAINT TRIGGER qvt_slow AFTER INSERT ON xxAPLOG DEFERRABLE INITIALLY DEFERRED"
            " FOR EACH ROW EXECUTE FUNCTION qvt_slow()"};
}

// Stops the cluster once a session of database hq waits on waitsOn
// (pg_stat_activity's wait_event), or after 6 s; true when it stopped it then.
bool stopWhenWaiting(qvtest::OwnPgCluster &cluster, const DbParams &p, const QString &waitsOn)
{
    QElapsedTimer clock;
    clock.start();
    bool waiting = false;
    while (!waiting && clock.elapsed() < 6000) {
        Database probe;
        waiting = probe.open(p)
               && probe.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 'hq' AND wait_event = ?"), {waitsOn})
                          .text(0)
                      != QLatin1String("0");
        if (!waiting)
            QThread::msleep(20);
    }
    return waiting && cluster.stop();
}
} // namespace

// The server stops in the middle of an edit: while it waits on the records'
// table that another session holds, or while its commit runs. Neither the
// change nor its record is there when the server is back; the user was told
// once that it was not saved, or, when the link broke during the commit and
// the stopped server could not be asked, that it cannot be known; the grid
// kept the value the database holds. The first edit after the server's
// return works.
TEST_F(EditOnAServer, AnEditCutByAStoppedServerStoresNeitherTheChangeNorItsRecord)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    qvtest::OwnPgCluster cluster;
    DbParams p;
    ASSERT_NO_FATAL_FAILURE(openOnServer(cluster, p));

    const struct {
        const char *name;
        const char *held;    // what another session holds meanwhile
        QStringList setup;   // run on the database before the edit
        const char *waitsOn; // the edit's wait_event while the server is stopped
        const char *said;
        bool unknown;        // the message tells how to look, once
    } cases[] = {
        {"waiting on the records' table", "LOCK TABLE xxAPLOG IN ACCESS EXCLUSIVE MODE", {}, "relation", "修改沒有儲存: ", false},
        {"while the commit runs", "", slowCommit(), "PgSleep", "無法確定修改是否已儲存: ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        CheckAmtCell cell;
        ASSERT_NO_FATAL_FAILURE(readChecksAgain(cell));
        FlexGrid &g = *cell.grid;
        const int col = cell.col;
        const qint64 key = cell.key;
        const QString old = g.textMatrix(1, col);
        const QString edited = QString::number(Val(old) + 1);
        const auto held = [&] {
            Database cn;
            if (!cn.open(p))
                return QString();
            return cn.query(QStringLiteral("SELECT CheckAmt || '/' || UpdDate FROM OCHECK WHERE RNo = %1").arg(key)).text(0) + u'|'
                 + cn.query(QStringLiteral("SELECT count(*) FROM xxAPLOG")).text(0);
        };
        const QString before = held();
        const int blocks = errorBlocks(*dir);
        for (const QString &sql : c.setup)
            gADO.gcnHQ.execute(sql);

        Database holder;
        if (*c.held) {
            ASSERT_TRUE(holder.open(p));
            holder.begin();
            holder.execute(QLatin1String(c.held));
        }
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            bool waiting = false;
            for (QDeadlineTimer deadline(10000); !waiting && !deadline.hasExpired();) {
                Database probe;
                waiting = probe.open(p)
                       && probe.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 'hq' AND wait_event = ?"),
                                      {QLatin1String(c.waitsOn)})
                                  .text(0)
                              != QLatin1String("0");
                if (!waiting)
                    QThread::msleep(20);
            }
            stopped = waiting && cluster.stop();
        });
        const bool taken = g.editCell(1, col, edited);
        stopper.join();
        ASSERT_TRUE(stopped) << "the edit never waited on " << c.waitsOn;

        EXPECT_FALSE(taken);
        EXPECT_EQ(g.textMatrix(1, col), old);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString text = prompt.messages().first().text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said) + QStringLiteral("CheckAmt: ") + old + QStringLiteral(" -> ") + edited))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("修改已儲存"))) << text.toStdString();
        if (c.unknown) {
            // How to look, and what each answer means: one advice, no other.
            EXPECT_TRUE(text.contains(QStringLiteral("Ctrl+F5"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("若是 ") + edited + QStringLiteral(" 就是已儲存"))) << text.toStdString();
            for (const char *other : {"再做一次", "重做", "再決定"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other << " in " << text.toStdString();
        }
        EXPECT_EQ(errorBlocks(*dir), blocks + 1);

        ASSERT_TRUE(cluster.start());
        EXPECT_EQ(held(), before) << "neither the change nor its record";
        QCoreApplication::processEvents();
        {
            Database cn;
            ASSERT_TRUE(cn.open(p));
            for (const char *undo : {"DROP TRIGGER IF EXISTS qvt_slow ON xxAPLOG", "DROP FUNCTION IF EXISTS qvt_slow()"})
                cn.execute(QLatin1String(undo));
        }
        EXPECT_TRUE(g.editCell(1, col, edited));
        EXPECT_NE(held(), before);
        EXPECT_EQ(prompt.messages().size(), 1);
    }
    w.reset();
    CloseHQ();
}

// An edit whose commit the server's stop left unknown, which the database
// turns out to hold (the commit went through before the link broke): the
// user's own change is nobody else's. The next edit of that cell, made
// without reading the row again, is taken for what it is: another value is
// stored over it (its record names the stored value as the one changed), the
// same value is there already, and the value shown before is written back.
TEST_F(EditOnAServer, AChangeOfUnknownOutcomeThatWasStoredIsTheUsersOwnNotAnothers)
{
    if (!qvtest::pgAvailable())
        GTEST_SKIP() << "no PostgreSQL test cluster (QV_TEST_PGHOST)";
    qvtest::OwnPgCluster cluster;
    DbParams p;
    ASSERT_NO_FATAL_FAILURE(openOnServer(cluster, p));
    const auto onServer = [&](const QString &sql) {
        Database cn;
        if (!cn.open(p))
            return QStringLiteral("<cannot open>");
        Recordset rs = cn.query(sql);
        return rs.eof() ? QString() : rs.text(0);
    };

    enum Next { Another, TheSame, TheOneShown };
    for (const Next next : {Another, TheSame, TheOneShown}) {
        SCOPED_TRACE(next == Another ? "another value" : next == TheSame ? "the same value" : "the value shown before");
        CheckAmtCell cell;
        ASSERT_NO_FATAL_FAILURE(readChecksAgain(cell));
        FlexGrid &g = *cell.grid;
        const int col = cell.col;
        const qint64 key = cell.key;
        const QString shown = g.textMatrix(1, col);
        const QString edited = QString::number(Val(shown) + 1);
        const QString where = QStringLiteral(" FROM OCHECK WHERE RNo = %1").arg(key);

        for (const QString &sql : slowCommit())
            gADO.gcnHQ.execute(sql);
        QCoreApplication::processEvents();
        prompt.clear();
        std::atomic<bool> stopped{false};
        std::thread stopper([&] { stopped = stopWhenWaiting(cluster, p, QStringLiteral("PgSleep")); });
        EXPECT_FALSE(g.editCell(1, col, edited));
        stopper.join();
        ASSERT_TRUE(stopped) << "the commit never waited";
        ASSERT_EQ(prompt.messages().size(), 1);
        ASSERT_TRUE(prompt.messages().first().text.startsWith(QStringLiteral("無法確定修改是否已儲存: ")))
            << prompt.messages().first().text.toStdString();
        EXPECT_EQ(g.textMatrix(1, col), shown);

        ASSERT_TRUE(cluster.start());
        // What a commit that went through leaves: the value entered.
        onServer(QStringLiteral("DROP TRIGGER qvt_slow ON xxAPLOG"));
        onServer(QStringLiteral("DROP FUNCTION qvt_slow()"));
        onServer(QStringLiteral("UPDATE OCHECK SET CheckAmt = %1, UpdDate = '2026/12/12 10:00:00' WHERE RNo = %2").arg(edited).arg(key));
        const QString heldText = onServer(QStringLiteral("SELECT CheckAmt") + where);
        const int audits = onServer(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt();
        QCoreApplication::processEvents(); // the next edit is an action of its own
        prompt.clear();

        const QString value = next == Another ? QString::number(Val(shown) + 2) : next == TheSame ? edited : shown;
        EXPECT_TRUE(g.editCell(1, col, value));
        EXPECT_TRUE(prompt.messages().isEmpty()) << prompt.messages().value(0).text.toStdString();
        EXPECT_EQ(Val(onServer(QStringLiteral("SELECT CheckAmt") + where)), Val(value));
        EXPECT_EQ(Val(g.textMatrix(1, col)), Val(value)) << "the row shows what the database holds";
        if (next == TheSame) {
            EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(), audits) << "nothing to record";
        } else {
            EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM xxAPLOG")).toInt(), audits + 1);
            EXPECT_EQ(onServer(QStringLiteral("SELECT LogMsg FROM xxAPLOG ORDER BY RNo DESC LIMIT 1")),
                      QStringLiteral("CheckAmt:") + heldText + QStringLiteral("->改為:") + value);
        }
    }
    w.reset();
    CloseHQ();
}

// --- Look-up blocks -----------------------------------------------------------------------

TEST(DayQueries, PerPosBlockCutsAndPadsInBig5Bytes)
{
    FlexGrid g(0, 0, 0, 0);
    g.setCols(2);
    g.appendRows({{"01", "12345"}, {QStringLiteral("櫃台收銀機A"), "1234567890123"}});
    EXPECT_EQ(DayQueries::posCashBlock(g),
              QStringLiteral("\r\n----------------------"
                             "\r\n  工作站      金  額  "
                             "\r\n========== ==========="
                             "\r\n  01             12345"
                             "\r\n  櫃台收銀123456789012"));
    FlexGrid empty(0, 0, 0, 0);
    EXPECT_EQ(DayQueries::posCashBlock(empty).count(QStringLiteral("\r\n")), 3);
}

TEST(DayQueries, DepartmentBlock)
{
    FlexGrid codes(0, 0, 0, 0);
    codes.setCols(2);
    codes.appendRows({{"B1", QStringLiteral("吧台")}, {"K1", QStringLiteral("熱炒區")}});
    // Lower-case code found in the list, one unknown code, one line without a department.
    FlexGrid sales(0, 0, 0, 0);
    sales.setCols(4);
    sales.appendRows({{"", "", "1", "100"}, {"b1", "", "3", "75"}, {"K1", "", "9", "705"}, {"Z9", "", "2", "120"}});
    const QString standard = DayQueries::departmentBlock(codes, sales, QString());
    EXPECT_EQ(standard, QStringLiteral("\r\n------------------------------------------------------"
                                       "\r\n  部門別        金額      比率  "
                                       "\r\n==========    ========  ========"
                                       "\r\n吧台-b1             75       07%"
                                       "\r\n熱炒區-K1          705       70%"
                                       "\r\nZ9部門             120       12%"));
    EXPECT_EQ(sales.textMatrix(1, 1), QStringLiteral("吧台"));

    struct Case {
        double amount, total;
        const char *variant;
        const char *share;
    } const cases[] = {
        {75, 1000, "", "07%"},   {75, 1000, "A1", "7.5%"}, {453, 1000, "A1", "45.3%"}, {50, 1000, "A1", "5%"},
        {1000, 1000, "", "100%"}, {5, 0, "", "%"},          {5, -3, "A1", "%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DayQueries::departmentShare(c.amount, c.total, QString::fromLatin1(c.variant)), QString::fromLatin1(c.share))
            << c.amount << "/" << c.total << " " << c.variant;

    FlexGrid none(0, 4, 0, 0);
    EXPECT_EQ(DayQueries::departmentBlock(codes, none, QString()).count(QStringLiteral("\r\n")), 3);
}

// --- Exports ------------------------------------------------------------------------------------

namespace {

class Exports : public qvtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The program in a folder of its own, so ../DAT stays inside the test folder.
        QDir(dir->path()).mkdir(QStringLiteral("bin"));
        ProgramInfo::setOverride(dir->file(QStringLiteral("bin")), QStringLiteral("QV71SQ"));
        writeStoreList({});
        open();
        prompt.clear();
        day = &w->dayRecords();
        find<QLineEdit>("txtOpDate")->setText(QStringLiteral("2026/11/03"));
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
    }
    QByteArray bytes(const QString &relative) const
    {
        QFile f(dir->file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void fill(FlexGrid &g, const QString &header, const QList<QStringList> &rows)
    {
        g.setRows(1);
        g.setFormatString(header);
        g.appendRows(rows);
    }
    QString caption() const { return w->elaMsg()->caption(); }

    DayRecordPages *day = nullptr;
};

} // namespace

TEST_F(Exports, GridFilesQuoteCellsAndKeepTheHeading)
{
    FlexGrid &g = day->fg1->grid();
    fill(g, QStringLiteral("營業日期|帳單號碼|備註說明"), {{"2026/11/03", "A01", QStringLiteral("少辣, \"大\"碗")}, {"2026/11/03", "A02", ""}});
    day->cmdSaveOCheck_Click();
    const QByteArray expected = Big5::encode(QStringLiteral("營業日期,帳單號碼,備註說明\r\n2026/11/03,A01,\"少辣, \"\"大\"\"碗\"\r\n"
                                                            "2026/11/03,A02,\r\n"));
    // The computer's date names the file, not the page's day.
    EXPECT_EQ(bytes(QStringLiteral("bin/QVSQ_20261212帳單.CSV")), expected);
    EXPECT_EQ(caption(), QStringLiteral("存入") + dir->file(QStringLiteral("bin/QVSQ_20261212帳單.CSV")) + QStringLiteral(" - EXCEL資料檔"));
    EXPECT_EQ(g.fixedRows(), 1);
    // A second save the same day replaces the file.
    g.setTextMatrix(2, 2, QStringLiteral("改"));
    day->cmdSaveOCheck_Click();
    EXPECT_TRUE(bytes(QStringLiteral("bin/QVSQ_20261212帳單.CSV")).endsWith(Big5::encode(QStringLiteral("A02,改\r\n"))));

    FlexGrid &inv = day->fgINV->grid();
    fill(inv, QStringLiteral("序號|發票號碼"), {{"7", "AB12345678"}});
    day->cmdSaveInv_Click();
    EXPECT_EQ(bytes(QStringLiteral("bin/QVSQ_20261212發票.CSV")), Big5::encode(QStringLiteral("序號,發票號碼\r\n7,AB12345678\r\n")));

    // The DAT files take the processing day; the DAT folder is created.
    day->cmdSaveSlip_Click();
    EXPECT_EQ(bytes(QStringLiteral("DAT/收支檔_20261103.CSV")), Big5::encode(QStringLiteral("序號,發票號碼\r\n7,AB12345678\r\n")));
    EXPECT_EQ(caption(), QStringLiteral("存入DAT目錄下收支檔_20261103.csv - EXCEL資料檔"));
    FlexGrid &month = day->fg3->grid();
    fill(month, QStringLiteral("營業日期|營業淨額"), {{"2026/11/01", "1200"}, {QStringLiteral("總計"), "1200"}});
    day->cmdSaveMCheck_Click();
    EXPECT_EQ(bytes(QStringLiteral("DAT/日結記錄檔_202611.CSV")),
              Big5::encode(QStringLiteral("營業日期,營業淨額\r\n2026/11/01,1200\r\n總計,1200\r\n")));
    EXPECT_EQ(caption(), QStringLiteral("存入DAT目錄下日結記錄檔_202611.csv - EXCEL資料檔"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// A card number in the checks' customer numbers and in the remarks shows only
// its last four digits in the files, whatever blanks or dashes group them, the
// words around it kept; the grid on the page keeps what the store sent.
TEST_F(Exports, GridFilesMaskCardNumbers)
{
    FlexGrid &g = day->fg1->grid();
    fill(g, QStringLiteral("帳單號碼|客戶編號|備註說明"),
         {{"A01", "4311222233334444", ""}, {"A02", "3568 8900 1234 5678", QStringLiteral("少辣")}, {"A03", "C001", ""},
          {"A04", "", QStringLiteral("簽帳 4311222233334444 王經理")}});
    day->cmdSaveOCheck_Click();
    EXPECT_EQ(Big5::decode(bytes(QStringLiteral("bin/QVSQ_20261212帳單.CSV"))),
              QStringLiteral("帳單號碼,客戶編號,備註說明\r\nA01,XXXX-XXXX-XXXX-4444,\r\n"
                             "A02,XXXX-XXXX-XXXX-5678,少辣\r\nA03,C001,\r\nA04,,簽帳 XXXX-XXXX-XXXX-4444 王經理\r\n"));
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("4311222233334444"));

    FlexGrid &inv = day->fgINV->grid();
    fill(inv, QStringLiteral("發票號碼|備註說明"),
         {{"AB12345678", "C/N:4563-1800-2468-1357"}, {"AB12345679", "C/N:A1234"}});
    day->cmdSaveInv_Click();
    const QString expected = QStringLiteral("發票號碼,備註說明\r\nAB12345678,C/N:XXXX-XXXX-XXXX-1357\r\n"
                                            "AB12345679,C/N:A1234\r\n");
    EXPECT_EQ(Big5::decode(bytes(QStringLiteral("bin/QVSQ_20261212發票.CSV"))), expected);
    day->cmdSaveSlip_Click();
    EXPECT_EQ(Big5::decode(bytes(QStringLiteral("DAT/收支檔_20261103.CSV"))), expected);
}

// Only a card number is masked in the files, each card of a remark on its own;
// what follows a card and the figures of a text with no card stay as written.
TEST_F(Exports, GridFilesMaskOnlyCardsAndKeepEveryOtherFigure)
{
    const struct {
        const char *remark, *written;
    } cases[] = {
        {"訂位 0912-345-678 2026/12/24", "訂位 0912-345-678 2026/12/24"},
        {"統編 12345678 10000", "統編 12345678 10000"},
        {"C/N:4311-2222-3333-4444 12/28", "C/N:XXXX-XXXX-XXXX-4444 12/28"},
        {"C/N:4563 1800 2468 1357 6期零利率", "C/N:XXXX-XXXX-XXXX-1357 6期零利率"},
        {"C/N:4311 1111 2222 3333 3568 8900 1111 5555", "C/N:XXXX-XXXX-XXXX-3333 XXXX-XXXX-XXXX-5555"},
    };
    QList<QStringList> rows;
    QString expected = QStringLiteral("發票號碼,備註說明\r\n");
    for (const auto &c : cases) {
        const QString invNo = QStringLiteral("AB%1").arg(12345678 + rows.size());
        rows << QStringList {invNo, QString::fromUtf8(c.remark)};
        expected += invNo + u',' + QString::fromUtf8(c.written) + QStringLiteral("\r\n");
    }
    FlexGrid &inv = day->fgINV->grid();
    fill(inv, QStringLiteral("發票號碼|備註說明"), rows);
    day->cmdSaveInv_Click();
    EXPECT_EQ(Big5::decode(bytes(QStringLiteral("bin/QVSQ_20261212發票.CSV"))), expected);
    day->cmdSaveSlip_Click();
    EXPECT_EQ(Big5::decode(bytes(QStringLiteral("DAT/收支檔_20261103.CSV"))), expected);
}

// Cards typed every way in every column of typed text, in every grid file
// (帳單, 發票, 收支檔, 日結記錄檔 and the card log): no line of any file holds
// more of its card than the last four digits, and those are there.
TEST_F(Exports, GeneratedCardsNeverReachAGridFileWhole)
{
    const QList<qvtest::WrittenCard> cards = qvtest::writtenCards();
    QList<QStringList> checks, invoices, days, log;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString &t = cards[i].text, &other = cards[cards.size() - 1 - i].text;
        checks << QStringList {QString::number(i), t, other};
        invoices << QStringList {QString::number(i), t};
        days << QStringList {QString::number(i), t};
        log << QStringList {"S01", "1", "C001", "2026/11/03", "500", "5", "A01", "01", "B001", t, "10:00"};
    }
    fill(day->fg1->grid(), QStringLiteral("帳單號碼|客戶編號|備註說明"), checks);
    fill(day->fgINV->grid(), QStringLiteral("發票號碼|備註說明"), invoices);
    fill(day->fg3->grid(), QStringLiteral("營業日期|備註"), days);
    fill(day->fgVCardLog->grid(), QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間"), log);
    day->cmdSaveOCheck_Click();
    day->cmdSaveInv_Click();
    day->cmdSaveSlip_Click();
    day->cmdSaveMCheck_Click();
    find<QCheckBox>("chkAppend")->setChecked(false);
    prompt.answerText(dir->file(QStringLiteral("log.csv")));
    day->cmdSaveVCardLog_Click();
    EXPECT_TRUE(prompt.messages().isEmpty());
    for (const char *file : {"bin/QVSQ_20261212帳單.CSV", "bin/QVSQ_20261212發票.CSV", "DAT/收支檔_20261103.CSV",
                             "DAT/日結記錄檔_202611.CSV", "log.csv"}) {
        SCOPED_TRACE(file);
        const QStringList lines = Big5::decode(bytes(QString::fromUtf8(file))).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), cards.size());
        const bool log = QLatin1String(file) == QLatin1String("log.csv");
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // the typed cell on its own: the figures of the other cells are no part of it
            const QStringList cells = lines[i + 1].split(u',');
            const QString typed = cells.value(log ? 9 : 1);
            EXPECT_FALSE(qvtest::showsCardDigits(typed, cards[i].digits)) << lines[i + 1].toStdString();
            EXPECT_TRUE(typed.contains(cards[i].shownMask())) << lines[i + 1].toStdString();
            if (QLatin1String(file).contains(QLatin1String("帳單")))
                EXPECT_FALSE(qvtest::showsCardDigits(cells.value(2), cards[cards.size() - 1 - i].digits)) << lines[i + 1].toStdString();
        }
    }
}

TEST_F(Exports, AFailedGridExportKeepsTheOldFileAndTheFixedRow)
{
    FlexGrid &g = day->fg1->grid();
    fill(g, QStringLiteral("帳單號碼|備註說明"), {{"A01", "ok"}});
    day->cmdSaveOCheck_Click();
    const QByteArray good = bytes(QStringLiteral("bin/QVSQ_20261212帳單.CSV"));
    g.setTextMatrix(1, 1, QStringLiteral("no Big5: \U0001F600"));
    day->cmdSaveOCheck_Click();
    EXPECT_EQ(bytes(QStringLiteral("bin/QVSQ_20261212帳單.CSV")), good);
    EXPECT_EQ(g.fixedRows(), 1);
    ASSERT_EQ(prompt.messages().size(), 1);
}

TEST_F(Exports, CardLogNewAppendReplaceAndCommaCells)
{
    FlexGrid &g = day->fgVCardLog->grid();
    const QString header = QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間");
    fill(g, header, {});
    day->cmdSaveVCardLog_Click(); // no data rows: nothing asked, nothing written
    EXPECT_TRUE(prompt.asked.isEmpty());

    fill(g, header, {{"S01", "1", "C001", "2026/11/03", "500", "5", "A01", "01", "B001", QStringLiteral("儲值, 加贈"), "10:00"}});
    const QString path = dir->file(QStringLiteral("log.csv"));
    const QByteArray head = Big5::encode(QStringLiteral("店別,交易別,卡號,交易日,交易金額,點數,參考單號,工作站,人員,備註,交易時間\r\n"));
    const QByteArray row1 = Big5::encode(QStringLiteral("S01,1,C001,2026/11/03,500,5,A01,01,B001,\"儲值, 加贈\",10:00\r\n"));
    find<QCheckBox>("chkAppend")->setChecked(true);
    prompt.answerText(path);
    day->cmdSaveVCardLog_Click(); // a new file starts with the heading, whatever the option
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_EQ(prompt.asked.first().kind, PromptRequest::SaveFile);
    EXPECT_EQ(prompt.asked.first().value, dir->file(QStringLiteral("bin/ICLog_20261103.csv")));
    EXPECT_EQ(bytes(QStringLiteral("log.csv")), head + row1);
    EXPECT_EQ(caption(), QStringLiteral("存檔完成:") + path);

    g.setTextMatrix(1, 2, QStringLiteral("C002"));
    const QByteArray row2 = Big5::encode(QStringLiteral("S01,1,C002,2026/11/03,500,5,A01,01,B001,\"儲值, 加贈\",10:00\r\n"));
    prompt.answerText(path);
    day->cmdSaveVCardLog_Click(); // appended: data rows only
    EXPECT_EQ(bytes(QStringLiteral("log.csv")), head + row1 + row2);

    // A failed write leaves the old file.
    g.setTextMatrix(1, 9, QStringLiteral("\U0001F600"));
    prompt.answerText(path);
    day->cmdSaveVCardLog_Click();
    EXPECT_EQ(bytes(QStringLiteral("log.csv")), head + row1 + row2);

    g.setTextMatrix(1, 9, QStringLiteral("儲值, 加贈"));
    find<QCheckBox>("chkAppend")->setChecked(false);
    prompt.answerText(path);
    day->cmdSaveVCardLog_Click(); // replaced, heading first
    EXPECT_EQ(bytes(QStringLiteral("log.csv")), head + row2);

    prompt.clear();
    day->cmdSaveVCardLog_Click(); // cancelled: nothing written, no message
    EXPECT_EQ(bytes(QStringLiteral("log.csv")), head + row2);
}

// --- Characters Big5 has no form for ---------------------------------------------------

namespace {

// One grid file of the page: its grid, the heading it is filled with, how it is
// saved, the file and how a row is named in a message (its bill or invoice
// number, else its place).
struct GridFileCase {
    const char *name;
    FlexGrid &(*grid)(DayRecordPages &);
    QString header;
    int keyCol, remarkCol; // keyCol -1: no key column
    void (*save)(DayRecordPages &);
    QString file;
    bool asksWhere = false; // the save asks for the file
};

const QList<GridFileCase> &gridFileCases()
{
    static const QList<GridFileCase> cases = {
        {"帳單", [](DayRecordPages &d) -> FlexGrid & { return d.fg1->grid(); }, QStringLiteral("營業日期|帳單號碼|備註說明"), 1, 2,
         [](DayRecordPages &d) { d.cmdSaveOCheck_Click(); }, QStringLiteral("bin/QVSQ_20261212帳單.CSV")},
        {"發票", [](DayRecordPages &d) -> FlexGrid & { return d.fgINV->grid(); }, QStringLiteral("序號|發票號碼|客戶統編|帳單號|備註說明"), 1, 4,
         [](DayRecordPages &d) { d.cmdSaveInv_Click(); }, QStringLiteral("bin/QVSQ_20261212發票.CSV")},
        {"收支檔", [](DayRecordPages &d) -> FlexGrid & { return d.fgINV->grid(); }, QStringLiteral("序號|發票號碼|客戶統編|帳單號|備註說明"), 1, 4,
         [](DayRecordPages &d) { d.cmdSaveSlip_Click(); }, QStringLiteral("DAT/收支檔_20261103.CSV")},
        {"日結記錄檔", [](DayRecordPages &d) -> FlexGrid & { return d.fg3->grid(); }, QStringLiteral("營業日期|營業淨額|備註"), -1, 2,
         [](DayRecordPages &d) { d.cmdSaveMCheck_Click(); }, QStringLiteral("DAT/日結記錄檔_202611.CSV")},
        {"ICLog", [](DayRecordPages &d) -> FlexGrid & { return d.fgVCardLog->grid(); },
         QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間"), -1, 9,
         [](DayRecordPages &d) { d.cmdSaveVCardLog_Click(); }, QStringLiteral("log.csv"), true},
    };
    return cases;
}

// n rows for the case, row k's remark from remark(k).
QList<QStringList> gridFileRows(const GridFileCase &c, int n, const std::function<QString(int)> &remark)
{
    const int cols = int(c.header.split(u'|').size());
    QList<QStringList> rows;
    for (int k = 0; k < n; ++k) {
        QStringList r;
        for (int col = 0; col < cols; ++col)
            r << QStringLiteral("v%1").arg(col);
        if (c.keyCol >= 0)
            r[c.keyCol] = QStringLiteral("A%1").arg(k + 1, 3, 10, QLatin1Char('0'));
        r[c.remarkCol] = remark(k);
        rows << r;
    }
    return rows;
}

} // namespace

// Every character that draws nothing, spread over the remarks of each grid file
// of the page: the file is written, byte for byte as without them, and nothing is said.
TEST_F(Exports, CharactersThatDrawNothingInRemarksLeaveEveryGridFileAsWithoutThem)
{
    find<QCheckBox>("chkAppend")->setChecked(false);
    const int n = 24;
    const QList<QList<char32_t>> runs = qvtest::invisibleRuns(n);
    for (const GridFileCase &c : gridFileCases()) {
        SCOPED_TRACE(c.name);
        const auto remark = [](int k) { return QStringLiteral("生日蛋糕 靠窗 %1 桌").arg(k); };
        auto save = [&](const QList<QStringList> &rows) {
            fill(c.grid(*day), c.header, rows);
            if (c.asksWhere)
                prompt.answerText(dir->file(c.file));
            c.save(*day);
            prompt.clear();
            return bytes(c.file);
        };
        const QByteArray plain = save(gridFileRows(c, n, remark));
        ASSERT_TRUE(Big5::decode(plain).contains(QStringLiteral("生日蛋糕 靠窗 23 桌")));
        QFile::remove(dir->file(c.file));
        const QByteArray withInvisible =
            save(gridFileRows(c, n, [&](int k) { return qvtest::woven(remark(k), runs[k]); }));
        EXPECT_EQ(withInvisible, plain);
        EXPECT_TRUE(prompt.messages().isEmpty());
    }
}

// A character that draws nothing typed or pasted between a card's digits in a
// remark (a zero-width space, a joiner, the byte-order mark, a soft hyphen, a
// variation selector): each grid file of the page, the card log among them,
// holds no more of the card than one mask's four, the file left out of them.
TEST_F(Exports, ACharacterThatDrawsNothingInsideACardHidesItFromNoGridFile)
{
    find<QCheckBox>("chkAppend")->setChecked(false);
    const QList<char32_t> invisible = {0x200B, 0x200D, 0x2060, 0xFEFF, 0x00AD, 0xFE0F, 0xE0100};
    std::mt19937 gen(1234);
    QStringList digits;
    const auto remark = [&](int k) {
        if (k == 0)
            return QStringLiteral("刷卡 4311 2222 3333 44\u200B44 18:30");
        qvtest::realistic::Remark m = qvtest::realistic::remarkWithCard(gen, false);
        while (m.text().contains(u'\n') || m.text().contains(u'\r')) // a row a line of the file
            m = qvtest::realistic::remarkWithCard(gen, false);
        QList<qsizetype> between;
        for (qsizetype at = 1; at < m.typed.size(); ++at)
            if (m.typed[at - 1].isDigit() && m.typed[at].isDigit())
                between << at;
        const qsizetype at = between.isEmpty() ? 0 : between[gen() % between.size()];
        digits << m.digits;
        const char32_t u = invisible[k % invisible.size()];
        return m.before + m.typed.left(at) + QString::fromUcs4(&u, 1) + m.typed.mid(at) + m.after;
    };
    for (const GridFileCase &c : gridFileCases()) {
        SCOPED_TRACE(c.name);
        digits = QStringList {QStringLiteral("4311222233334444")};
        fill(c.grid(*day), c.header, gridFileRows(c, 40, remark));
        if (c.asksWhere)
            prompt.answerText(dir->file(c.file));
        c.save(*day);
        EXPECT_TRUE(prompt.messages().isEmpty());
        prompt.clear();
        const QStringList lines = Big5::decode(bytes(c.file)).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 40);
        // the remark's cell, quoted where it holds a comma
        const auto remarkCell = [&](const QString &line) {
            QStringList cells {QString()};
            bool quoted = false;
            for (const QChar ch : line) {
                if (ch == u'"')
                    quoted = !quoted;
                else if (ch == u',' && !quoted)
                    cells << QString();
                else
                    cells.last() += ch;
            }
            return cells.value(c.remarkCol);
        };
        EXPECT_EQ(remarkCell(lines[1]), QStringLiteral("刷卡 XXXX-XXXX-XXXX-4444 18:30"));
        for (int k = 0; k < 40; ++k) {
            const QString cell = remarkCell(lines[k + 1]);
            EXPECT_FALSE(qvtest::showsCardDigits(cell, digits[k])) << lines[k + 1].toStdString();
            EXPECT_TRUE(cell.contains(QStringLiteral("XXXX-XXXX-XXXX-"))) << lines[k + 1].toStdString();
        }
        QFile::remove(dir->file(c.file));
    }
}

// An emoji typed into remarks: each grid file is not written, its old file kept,
// and one box says in Chinese which file, which rows (bill or invoice number),
// which column and which characters (by their codes).
TEST_F(Exports, CharactersBig5CannotCarryAreNamedByFileRowColumnAndCode)
{
    find<QCheckBox>("chkAppend")->setChecked(false);
    for (const GridFileCase &c : gridFileCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir->file(c.file);
        fill(c.grid(*day), c.header, gridFileRows(c, 14, [](int) { return QStringLiteral("靠窗"); }));
        if (c.asksWhere)
            prompt.answerText(path);
        c.save(*day);
        const QByteArray good = bytes(c.file);
        ASSERT_NE(good, QByteArray("<missing>"));
        prompt.clear();

        FlexGrid &g = c.grid(*day);
        // Rows 2 and 5 of the data, then every row from the 6th: 11 places, the
        // first ten named, the last counted.
        const QList<int> bad = {2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        for (int r : bad)
            g.setTextMatrix(r, c.remarkCol, r == 5 ? QStringLiteral("生日蛋糕🎂 靠窗😀") : QStringLiteral("鬆餅\u2615"));
        if (c.asksWhere)
            prompt.answerText(path);
        c.save(*day);
        EXPECT_EQ(bytes(c.file), good);
        ASSERT_EQ(prompt.messages().size(), 1);
        const QString msg = prompt.messages().first().text;
        const QString heading = c.header.split(u'|').value(c.remarkCol);
        const QString row5 = c.keyCol >= 0 ? c.header.split(u'|').value(c.keyCol) + QStringLiteral(" A005") : QStringLiteral("第 5 列");
        const QString row2 = c.keyCol >= 0 ? c.header.split(u'|').value(c.keyCol) + QStringLiteral(" A002") : QStringLiteral("第 2 列");
        qvtest::expectRefusalNames(msg, QDir::toNativeSeparators(path), {row5 + QStringLiteral(", ") + heading, row2},
                                   {QStringLiteral("U+1F382 U+1F600"), QStringLiteral("U+2615")});
        EXPECT_EQ(msg.count(QStringLiteral("U+2615")), 9) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral("另有 1 處"))) << msg.toStdString();
        EXPECT_EQ(g.fixedRows(), 1);
        prompt.clear();
    }
}
