// The files the invoice window writes from remarks: the CSV of every detail list
// and the fee day file. A character that draws nothing stops none of them; one
// Big5 cannot carry is said once, naming the file, the invoice, the column and
// its code, and the old file stays.

#include "InvoiceFixture.h"

#include "invoice/fmQV0214.h"
#include "platform/Big5.h"
#include "preview/frmVSPBlank.h"
#include "support/FileText.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::Inv;

namespace {

// One file of the window: how it is written (into the test folder's "out.CSV"
// for the lists, "fee.xls" for the fee day file), the column a remark shows in,
// how much of it shows there and how a remark is stored to show at all.
struct InvoiceFileCase {
    const char *name;
    frmVSPBlank *(*list)(fmQV0214 &); // nullptr: the fee day file
    QString remarkHeading;
    int shown;            // characters of the remark the column shows; 0: all
    QString remarkPrefix; // what the remark starts with to be written at all
};

const QString kDay = QStringLiteral("2026/11/05");

const QList<InvoiceFileCase> &invoiceFileCases()
{
    static const QList<InvoiceFileCase> cases = {
        {"PrintINVDetail", [](fmQV0214 &f) { return f.PrintINVDetail(kDay); }, QStringLiteral("結帳別"), 3, {}},
        {"PrintINVDetailD", [](fmQV0214 &f) { return f.PrintINVDetailD(kDay, kDay); }, QStringLiteral("結帳別"), 3, {}},
        {"PrintINVDetail2", [](fmQV0214 &f) { return f.PrintINVDetail2(kDay, kDay); }, QStringLiteral("備註"), 0, {}},
        {"PrintINVDetailList3", [](fmQV0214 &f) { return f.PrintINVDetailList3(kDay, kDay); }, QStringLiteral("結帳別"), 0, {}},
        {"fee day file", nullptr, QStringLiteral("備註"), 0, QStringLiteral("C/N:")},
    };
    return cases;
}

class InvoiceFileText : public qvtest::InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sellerParams();
        fmQV0214 &f = fmQV0214::instance();
        f.chkWithCheckNo->setChecked(true);
        f.txtOpDate->setText(kDay);
    }
    void addInvoices(int n, const std::function<QString(int)> &remark)
    {
        for (int k = 1; k <= n; ++k) {
            Inv i;
            i.invNo = QStringLiteral("AB%1").arg(10000000 + k);
            i.checkNo = QStringLiteral("C%1").arg(k, 4, 10, QLatin1Char('0'));
            i.amt = 100 + k;
            i.remark = remark(k);
            addInvoice(i);
        }
    }
    // Writes the case's file; its bytes ("<missing>" when there is none).
    QByteArray write(const InvoiceFileCase &c)
    {
        fmQV0214 &f = fmQV0214::instance();
        if (!c.list) {
            prompt.answerText(dir->file(QStringLiteral("fee.xls")));
            f.cmdKTVSaveCSV->click();
            return readOrMissing(QStringLiteral("fee.xls"));
        }
        frmVSPBlank *w = c.list(f);
        EXPECT_NE(w, nullptr) << c.name;
        if (!w)
            return "<no list>";
        w->SaveCSV(dir->path(), QStringLiteral("out"));
        w->close();
        return readOrMissing(QStringLiteral("out.CSV"));
    }
    QByteArray readOrMissing(const QString &name)
    {
        QFile file(dir->file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString path(const InvoiceFileCase &c) const
    {
        return QDir::toNativeSeparators(dir->file(c.list ? QStringLiteral("out.CSV") : QStringLiteral("fee.xls")));
    }
    void reset(const InvoiceFileCase &c)
    {
        QFile::remove(dir->file(c.list ? QStringLiteral("out.CSV") : QStringLiteral("fee.xls")));
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM INVOICE"));
        prompt.clear();
    }
    // The messages said, the ones the fee day file ends with ("存入...") left out.
    QStringList boxes() const
    {
        QStringList out;
        for (const PromptRequest &r : prompt.messages())
            if (!r.text.startsWith(QStringLiteral("存入")))
                out << r.text;
        return out;
    }

    qvtest::ScriptedPrompt prompt;
};

} // namespace

// Every character that draws nothing, spread over the invoices' remarks: each
// list's CSV and the fee day file are written, byte for byte as without them.
TEST_P(InvoiceFileText, CharactersThatDrawNothingInRemarksLeaveEveryFileAsWithoutThem)
{
    // Runs short enough for a remark column of 255 characters.
    const int n = 30;
    const QList<QList<char32_t>> runs = qvtest::invisibleRuns(n);
    for (const InvoiceFileCase &c : invoiceFileCases()) {
        SCOPED_TRACE(c.name);
        const auto remark = [&](int k) { return c.remarkPrefix + QStringLiteral("生日蛋糕 靠窗 %1").arg(k); };
        addInvoices(n, remark);
        const QByteArray plain = write(c);
        ASSERT_TRUE(Big5::decode(plain).contains(QStringLiteral("AB10000030"))) << Big5::decode(plain).toStdString();
        const QString shown = c.shown ? QStringLiteral(",生日蛋,") : QStringLiteral("生日蛋糕 靠窗 30");
        EXPECT_TRUE(Big5::decode(plain).contains(shown)) << Big5::decode(plain).toStdString();
        reset(c);
        // The byte-order mark and every other one among them, in each remark.
        addInvoices(n, [&](int k) { return qvtest::woven(remark(k), runs[k - 1]); });
        EXPECT_EQ(write(c), plain);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
        reset(c);
    }
}

// Emoji typed into a remark: the file is not written, the old one kept, and one
// box names the file, the invoice, the column and the characters' codes.
TEST_P(InvoiceFileText, CharactersBig5CannotCarryAreNamedByFileInvoiceColumnAndCode)
{
    for (const InvoiceFileCase &c : invoiceFileCases()) {
        SCOPED_TRACE(c.name);
        addInvoices(4, [&](int) { return c.remarkPrefix + QStringLiteral("靠窗"); });
        const QByteArray good = write(c);
        ASSERT_NE(good, QByteArray("<missing>"));
        prompt.clear();
        gADO.gcnHQ.execute(QStringLiteral("UPDATE INVOICE SET Remark = '%1' WHERE InvNo = 'AB10000003'")
                               .arg(c.remarkPrefix + QStringLiteral("蛋🎂糕 靠窗😀")));
        EXPECT_EQ(write(c), good);
        const QStringList said = boxes();
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        // A column that shows the remark's first characters shows the cake only.
        qvtest::expectRefusalNames(said.first(), path(c), {QStringLiteral("發票號碼 AB10000003, ") + c.remarkHeading},
                                   {c.shown ? QStringLiteral("U+1F382") : QStringLiteral("U+1F382 U+1F600")});
        reset(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoiceFileText, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
