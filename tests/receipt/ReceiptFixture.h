#pragma once
// The receipt window on the open-order fixture: gcnHQ with the orders of
// tests/receipt/fixtures/open_orders.sql, LPT1 mapped to a file in the test
// folder, the ports and raw jobs captured, message boxes answered, the
// per-user settings in the test folder and every statement recorded.

#include "core/DbFixture.h"
#include "support/LayoutCheck.h"
#include "support/ScriptedPrompt.h"

#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/Big5.h"
#include "platform/PrinterPort.h"
#include "platform/TextMetrics.h"
#include "platform/RawPrinter.h"
#include "platform/UserSettings.h"
#include "platform/StatusPanel.h"
#include "receipt/frmTM88II.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPageSize>
#include <QDir>
#include <QFile>

#include <random>

namespace qvtest {

inline QString fixtureSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/tests/receipt/fixtures/open_orders.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Compares bytes with a checked-in golden file tests/receipt/golden/<name>.bin.
// On a difference the actual bytes go to <build>/golden-actual/<name>.bin.
inline void expectBytesGolden(const QString &name, const QByteArray &actual)
{
    QFile golden(QStringLiteral(QV_SOURCE_DIR "/tests/receipt/golden/") + name + QStringLiteral(".bin"));
    const bool found = golden.open(QIODevice::ReadOnly);
    const QByteArray expected = found ? golden.readAll() : QByteArray();
    if (found && expected == actual)
        return;
    const QString dir = QStringLiteral(QV_BINARY_DIR "/golden-actual");
    QDir().mkpath(dir);
    QFile out(dir + u'/' + name + QStringLiteral(".bin"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(actual);
    qsizetype at = 0;
    while (at < qMin(actual.size(), expected.size()) && actual[at] == expected[at])
        ++at;
    ADD_FAILURE() << (found ? "bytes differ from golden " : "golden missing: ") << name.toStdString() << " at byte "
                  << at << "; actual in " << out.fileName().toStdString();
}

// Every document a receipt test prints is checked as it is printed: no figure
// covered, cut or broken over two lines; nothing past the paper or the margins,
// no row over a text, the rows of one block on one column grid.
inline void expectReadable(const qv::PrintDoc &doc)
{
    const QStringList faults = layoutFaults(doc, LayoutOptions {});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The text lines a printer makes of ESC/POS bytes: commands (with their
// arguments, bar-code data and stored symbols) left out, a line per LF or
// print-and-feed.
inline QStringList printedLines(const QByteArray &b)
{
    QStringList lines;
    QByteArray text;
    const auto at = [&b](qsizetype i) { return i < b.size() ? uchar(b[i]) : 0; };
    for (qsizetype i = 0; i < b.size(); ++i) {
        const uchar c = uchar(b[i]);
        if (c == '\n') {
            lines << qv::Big5::decode(text);
            text.clear();
        } else if (c == 27 || c == 28) {
            const uchar op = at(i + 1);
            if (c == 27 && (op == 'd' || op == 'J')) { // print and feed: the line ends
                lines << qv::Big5::decode(text);
                text.clear();
            }
            int args = 1;
            if (c == 27 && (op == '@' || op == 'i'))
                args = 0;
            if (c == 28 && (op == 'S' || op == 'p'))
                args = 2;
            i += 1 + args;
        } else if (c == 29) {
            const uchar op = at(i + 1);
            if (op == 'k') { // a bar code: its data up to NUL, or a counted run
                const uchar m = at(i + 2);
                if (m <= 6) {
                    i += 3;
                    while (i < b.size() && b[i] != 0)
                        ++i;
                } else {
                    i += 3 + at(i + 3);
                }
            } else if (op == '(') {
                i += 4 + at(i + 3) + 256 * at(i + 4);
            } else {
                i += 2;
            }
        } else if (c >= 32) {
            text.append(char(c));
        }
    }
    if (!text.isEmpty())
        lines << qv::Big5::decode(text);
    return lines;
}

inline QString withoutBlanks(QString t)
{
    t.remove(u' ');
    t.remove(QChar(0x3000));
    return t;
}

// A remark as people type them, about bytes long: Chinese, Latin, short
// figures, joined emoji, flags, blanks and separators.
inline QString typedRemark(std::mt19937 &rng, int bytes)
{
    static const QStringList pieces = {
        QStringLiteral("訂位"), QStringLiteral("分機"), QStringLiteral("生日快樂"), QStringLiteral("少冰"),
        QStringLiteral("VIP"), QStringLiteral("party"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("❤️"),
        QStringLiteral("🇹🇼"), QStringLiteral("👍🏽"), QStringLiteral(" "), QStringLiteral("/"), QStringLiteral(","),
        QStringLiteral("，"), QStringLiteral("-"), QStringLiteral("é"), QStringLiteral("(樓上)"),
    };
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1), digits(1, 8);
    QString t;
    while (qv::Big5::byteLength(t) < bytes) {
        const int p = pick(rng);
        t += pieces[p];
        if (p % 3 == 0) // a short figure, never a run a card could be read in
            t += QString::number(std::uniform_int_distribution<int>(1, 99999999)(rng)).left(digits(rng)) + QStringLiteral("號");
    }
    return t;
}

// An item name of chars characters as a reader counts them, many of them
// printing as several bytes: joined emoji, flags, keycaps, skin tones and
// variation selectors among Chinese, Latin letters and figures.
inline QString joinedName(std::mt19937 &rng, int chars)
{
    static const QStringList pieces = {
        QStringLiteral("👨‍👩‍👧"), QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("👩🏻‍🍳"), QStringLiteral("🇹🇼"),
        QStringLiteral("🇯🇵"), QStringLiteral("1️⃣"), QStringLiteral("#️⃣"), QStringLiteral("👍🏽"),
        QStringLiteral("❤️"), QStringLiteral("☕️"), QStringLiteral("e\u0301"), QStringLiteral("招"),
        QStringLiteral("牌"), QStringLiteral("紅"), QStringLiteral("燒"), QStringLiteral("麵"), QStringLiteral("大"),
        QStringLiteral("-"), QStringLiteral("A"), QStringLiteral("7"),
    };
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString t;
    for (int i = 0; i < chars; ++i)
        t += pieces[pick(rng)];
    return t;
}

class ReceiptTest : public HQTest {
protected:
    void SetUp() override
    {
        HQTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qv::UserSettings::setFilePath(dir->file(QStringLiteral("registry.ini")));
        dir->writeBytes(QStringLiteral("lpt1.prn"), {});
        dir->writeIni({QStringLiteral("LPT1=") + dir->file(QStringLiteral("lpt1.prn"))});
        qv::gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
        qv::gADO.gcnHQ.runScript(fixtureSql());
        qv::resetShopOptions();
        qv::gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        qv::gShop.gvKPNoCode = QStringLiteral("A");
        qv::PrinterPort::setCapture(&port);
        qv::RawPrinter::setCapture(&raw);
        qv::gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) { statements << sql; });
    }
    void TearDown() override
    {
        unloadWindow();
        qv::frmTM88II::fvTicketNo.clear();
        qv::frmTM88II::fvOrderTimeHM.clear();
        qv::frmTM88II::KPortSlipNo = QVariant();
        qv::PrinterPort::setCapture(nullptr);
        qv::RawPrinter::setCapture(nullptr);
        qv::gADO.gcnHQ.setRecorder(nullptr);
        qv::resetShopOptions();
        qv::UserSettings::setFilePath({});
        HQTest::TearDown();
    }
    static void unloadWindow()
    {
        qv::frmTM88II::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void reg(const QString &key, const QString &value, const QString &section = QStringLiteral("KP"))
    {
        qv::SaveSetting(QStringLiteral("QV3"), section, key, value);
    }
    // A parameter row stored exactly (blanks and case kept).
    static void param(const QString &key, const QString &value)
    {
        qv::gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = ?"), {key});
        qv::gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"), {key, value});
    }
    static qv::frmTM88II &w() { return qv::frmTM88II::instance(); }
    // Statements on the order tables, in the order they ran.
    QStringList orderStatements() const
    {
        QStringList out;
        for (const QString &s : statements)
            if (s.contains(QLatin1String("ORDERI")) || s.contains(QLatin1String("ORDERH"))
                || s.contains(QLatin1String("OrderH")) || s.contains(QLatin1String("xxCode"))
                || s.contains(QLatin1String("TBLINFO")))
                out << s;
        return out;
    }
    QString nextNo(const QString &code, const QString &key)
    {
        return scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = '%1' AND NoBy = '%2'").arg(code, key));
    }

    ScriptedPrompt prompt;
    qv::PortCapture port;
    qv::RawCapture raw;
    QStringList statements;
};

// The receipt window on the demo bills (db/demo_bills.sql) at a fixed time,
// with the bill work values and the window's bill slots reset after each test.
class BillTest : public ReceiptTest {
protected:
    static constexpr const char *kPrinter = "TM Bill";
    static QString billSql()
    {
        QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_bills.sql"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString bills = billSql();
        ASSERT_FALSE(bills.isEmpty());
        qv::gADO.gcnHQ.runScript(bills);
        statements.clear();
        qv::Clock::setFixed(QDateTime(QDate(2026, 11, 30), QTime(15, 10, 7)));
        qv::gBase.gsCustName = QStringLiteral("測試餐廳");
        qv::frmTM88II::fvBill = qv::BillWork();
    }
    void TearDown() override
    {
        qv::frmTM88II::billVariants = qv::BillVariants();
        qv::frmTM88II::fvBill = qv::BillWork();
        qv::PrintDoc::setPrintSink({});
        qv::PrinterCatalog::setOverride(std::nullopt);
        qv::Clock::setFixed(QDateTime());
        qv::gBase.gsCustName.clear();
        qv::gBase.gsCorpName.clear();
        qv::gBase.gsToday.clear();
        qv::gBase.gsPrintCheckLogo.clear();
        ReceiptTest::TearDown();
    }
    // The statements of a bill without the parameter reads.
    QStringList billStatements() const
    {
        QStringList out;
        for (const QString &s : statements)
            if (!s.contains(QLatin1String("xxPARAM")))
                out << s;
        return out;
    }
};

// A bill test on the page printer: a roll long enough for every bill on one
// page; each printed job is kept as its device and page dump.
class PageBillTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QPageSize roll(QSizeF(80, 600), QPageSize::Millimeter, QStringLiteral("80mm"));
        qv::PrinterCatalog::setOverride(qv::PrinterSet {{"TM Order", kPrinter}, "TM Order", {{kPrinter, roll}}});
        qv::PrintDoc::setPrintSink([this](const qv::PrintDoc &doc, const QString &device, int, int) {
            expectReadable(doc);
            printed << device + QStringLiteral("\n") + doc.dump();
            return printOk;
        });
    }
    qv::frmTM88II &win()
    {
        qv::frmTM88II &f = w();
        f.vsp.setMetrics(qv::TextMetrics::fixed());
        return f;
    }

    QStringList printed;
    bool printOk = true;
};

} // namespace qvtest
