// The demo programs started as a user starts them: the report demo ends once
// its previews are left and shows the demo month of today; the receipt demo
// holds that month and names a ticket number only after the tickets that take one.

#include "platform/Database.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Ended {
    bool finished = false;
    int code = -1;
    QString out, err;
};

// Runs a demo program offscreen with its own program folder and per-user settings.
Ended runDemo(const QString &exe, const QStringList &args, const QTemporaryDir &home,
              const QList<QPair<QString, QString>> &extraEnv = {})
{
    QDir(home.path()).mkpath(QStringLiteral("prog"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QV71SQ_HOME"), home.filePath(QStringLiteral("prog")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    for (const auto &[k, v] : extraEnv)
        env.insert(k, v);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    p.start(exe, args);
    Ended e;
    if (!p.waitForStarted(30000))
        return e;
    e.finished = p.waitForFinished(60000);
    if (!e.finished) {
        p.kill();
        p.waitForFinished();
    }
    e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.out = QString::fromUtf8(p.readAllStandardOutput());
    e.err = QString::fromUtf8(p.readAllStandardError());
    return e;
}

} // namespace

TEST(ReportDemo, EndsWithZeroOnceEveryPreviewIsLeftByExitOrEsc)
{
    const struct {
        const char *mode; // null: the sample report
        const char *way;  // "exit": 離開, "esc": the Esc key
        int previews;
    } cases[] = {{nullptr, "exit", 1}, {nullptr, "esc", 1}, {"--invoice-lists", "exit", 2}, {"--invoice-lists", "esc", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode ? c.mode : "(sample report)") + " " + c.way);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const Ended e = runDemo(QStringLiteral(QV_BINARY_DIR "/tools/reportdemo/qv71-reportdemo"),
                                c.mode ? QStringList {QString::fromLatin1(c.mode)} : QStringList {}, home,
                                {{QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_PREVIEW_LEAVE_DRIVER)},
                                 {QStringLiteral("QV71_PREVIEW_LEAVE"), QString::fromLatin1(c.way)}});
        EXPECT_TRUE(e.finished) << "still running after its previews were left\n" << e.err.toStdString();
        EXPECT_EQ(e.code, 0) << e.err.toStdString();
        EXPECT_EQ(e.err.count(QRegularExpression(QStringLiteral("(^|\n)left "))), c.previews) << e.err.toStdString();
        if (!c.mode)
            continue;
        // The lists show the demo month of today: its closed days, the last one yesterday.
        const QDate today = QDate::currentDate();
        const QString day = QStringLiteral("yyyy/MM/dd");
        const QRegularExpressionMatch shown =
            QRegularExpression(QStringLiteral("^demo month ending (\\S+): the monthly list of (\\S+) to (\\S+), the daily list of (\\S+)$"),
                               QRegularExpression::MultilineOption)
                .match(e.out);
        ASSERT_TRUE(shown.hasMatch()) << e.out.toStdString();
        const QDate from = QDate::fromString(shown.captured(2), day), to = QDate::fromString(shown.captured(3), day),
                    daily = QDate::fromString(shown.captured(4), day);
        // A run that began just before midnight made the month of the day before.
        const QDate end = QDate::fromString(shown.captured(1), day);
        EXPECT_TRUE(end == today || end == today.addDays(-1)) << e.out.toStdString();
        EXPECT_EQ(to, end.addDays(-1)) << e.out.toStdString();
        EXPECT_EQ(from, end.addDays(-29)) << e.out.toStdString();
        EXPECT_TRUE(daily.isValid() && daily >= from && daily <= to) << e.out.toStdString();
    }
}

TEST(ReceiptDemo, NamesATicketNumberOnlyAfterTheTicketsThatTakeOne)
{
    QTemporaryDir home; // one demo folder: its database is built on the first run
    ASSERT_TRUE(home.isValid());
    const struct {
        QStringList args;
        bool numbered;
    } cases[] = {
        {{"TM_LPTorder", "A5-2", "18:05:30", "LPT1"}, true},
        {{"TM_LPTKPort", "A5-2", "18:05:30", "K1", "LPT1", "Y", "Y"}, true},
        {{"TM_LptKLIST", "A5-2", "18:05:30", "COM1"}, false},
        {{"TM_LPTtogo", "A5", "2", "18:05:30", "LPT1"}, false},
        {{"TM_LPTpack", "A5", "2", "18:05:30", "LPT1"}, false},
        {{"TM_LPTCheck", "LPT1", "261130-9001"}, false},
    };
    const QRegularExpression listed(QStringLiteral("^\\d+ bytes in \\S+\\.PRN(.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpression number(QStringLiteral("^ \\(ticket number [^ )][^)]*\\)$"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Ended e = runDemo(QStringLiteral(QV_BINARY_DIR "/tools/receiptdemo/qv71-receiptdemo"), c.args, home);
        ASSERT_TRUE(e.finished);
        const QRegularExpressionMatch m = listed.match(e.out);
        ASSERT_TRUE(m.hasMatch()) << e.out.toStdString() << e.err.toStdString();
        if (c.numbered)
            EXPECT_TRUE(number.match(m.captured(1)).hasMatch()) << m.captured(0).toStdString();
        else
            EXPECT_EQ(m.captured(1).toStdString(), "") << m.captured(0).toStdString();
    }

    // Its database holds the demo month of today, which sells to no one under the
    // seller's own number.
    qv::Database db;
    qv::DbParams p;
    p.kind = qv::DbKind::SQLite;
    p.file = home.filePath(QStringLiteral("DAT/receiptdemo/QV71HQ.DB"));
    ASSERT_TRUE(db.open(p)) << db.lastError().toStdString();
    const auto text = [&db](const char *sql) {
        qv::Recordset rs = db.query(QString::fromLatin1(sql));
        return rs.eof() ? QString() : rs.text(0);
    };
    const QDate lastClosed = QDate::fromString(text("SELECT Max(OPDate) FROM OCHECK WHERE CheckNo NOT LIKE '%-%'").left(10),
                                               QStringLiteral("yyyy/MM/dd"));
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(lastClosed == today.addDays(-1) || lastClosed == today.addDays(-2)) << lastClosed.toString().toStdString();
    EXPECT_EQ(text("SELECT Count(*) FROM INVOICE WHERE BNo = (SELECT ParamValue FROM xxPARAM WHERE ParamID = 'InvHead1')"),
              QStringLiteral("0"));
    EXPECT_NE(text("SELECT Count(*) FROM INVOICE WHERE BNo <> ''"), QStringLiteral("0"));
}
