// A report rendered with the installed fonts to PDF, read back with poppler's
// pdfinfo and pdftotext; preview images; text files laid out as documents.
#include "platform/Big5.h"
#include "platform/PrintDoc.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs a command-line tool and returns its standard output decoded as UTF-8. If the tool fails to
// start, runs longer than 30 seconds or exits nonzero, it returns "<failed: ...>" with the tool's
// stderr instead, so a later match fails and shows that message.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A monthly revenue report in the shape the report preview builds it.
void buildReport(PrintDoc &d, int days)
{
    d.setPaperSize(QPageSize(QPageSize::A4));
    d.setMarginTop(1200);
    d.setMarginBottom(1000);
    d.setFontName(QStringLiteral("標楷體"));
    d.setFontSize(10);
    d.setLineSpacing(120);
    d.setTableSeparators(QStringLiteral("|;"));
    // The title and "頁次:n/total" footer go on each page once the document has ended, because the
    // footer needs the final page count. The connection is made before startDoc so the handler is
    // already attached when the document ends. The lambda uses d itself as the context object, so
    // Qt drops the connection when d is destroyed.
    QObject::connect(&d, &PrintDoc::docEnded, &d, [&d] {
        for (int n = 1; n <= d.pageCount(); ++n) {
            d.startOverlay(n);
            d.setFontSize(15);
            d.setFontBold(true);
            d.setTextAlign(7);
            d.setCurrentY(700);
            d.paragraph(QStringLiteral("月營收金額報表"));
            d.setFontSize(8);
            d.setTextAlign(8);
            // Puts the footer 150 units below the start of the bottom margin: page height minus
            // 1000 plus 150.
            d.setCurrentY(d.pageHeight() - d.marginBottom() + 150);
            d.text(QStringLiteral("頁次:%1/%2").arg(n).arg(d.pageCount()));
            d.endOverlay();
        }
    });
    d.startDoc();
    d.paragraph(QStringLiteral("店別 : 台北一店"));
    d.setTextAlign(7);
    const QString head = QStringLiteral("營業日期|客/單數|營業淨額|備註");
    TableOptions opt;
    opt.headerShade = PrintDoc::bgrColor(0xFFFF);
    // This first call passes empty row data and no append flag, so it only sets up the table with
    // its shaded heading. The calls in the loop then set append, so every row extends this same
    // table.
    d.addTable(QStringLiteral("^1050|^900|^1200|^800;"), head, QString(), opt);
    opt.append = true;
    for (int i = 1; i <= days; ++i)
        d.addTable(QStringLiteral("<1050|>900|>1200|<800;"), head,
                   QStringLiteral("D%1|%2|%3|Note;").arg(i, 3, 10, QLatin1Char('0')).arg(i).arg(i * 100), opt);
    d.endDoc();
}

} // namespace

TEST(PrintPdf, ReportPagesAndTextSurviveInThePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintDoc d;
    buildReport(d, 120);
    // 120 rows are expected to fill at least three pages, so the heading and footer checks cover
    // more than one page break.
    ASSERT_GE(d.pageCount(), 3);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(d.exportPdf(pdf)) << d.lastError().toStdString();

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_EQ(pages.captured(1).toInt(), d.pageCount());
    // pdfinfo adds "(A4)" to its page-size line when it recognizes the size.
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << "A4 page size expected\n" << info.toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends every page with a form feed. That leaves one extra empty element after
    // splitting, so the check below uses >= rather than ==.
    const QStringList pageTexts = text.split(u'\f');
    ASSERT_GE(pageTexts.size(), d.pageCount());
    for (int n = 1; n <= d.pageCount(); ++n) {
        const QString &t = pageTexts[n - 1];
        EXPECT_TRUE(t.contains(QStringLiteral("月營收金額報表"))) << "page " << n;
        EXPECT_TRUE(t.contains(QStringLiteral("頁次:%1/%2").arg(n).arg(d.pageCount()))) << "page " << n;
        // The heading must appear on every page, so the appended table has to repeat it after each
        // page break.
        EXPECT_TRUE(t.contains(QStringLiteral("營業日期"))) << "heading repeated on page " << n;
    }
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("店別 : 台北一店")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("D001")));
    EXPECT_TRUE(pageTexts[d.pageCount() - 1].contains(QStringLiteral("D120")));
}

TEST(PrintPdf, ExportsAPageRange)
{
    QTemporaryDir dir;
    PrintDoc d;
    buildReport(d, 120);
    const QString pdf = dir.filePath(QStringLiteral("page2.pdf"));
    // Exports only page 2. Its footer still shows the full document's page count, because the
    // footers were drawn before the export.
    ASSERT_TRUE(d.exportPdf(pdf, 2, 2));
    // The "\n" after the digits stops a count such as "Pages: 12" from matching.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("頁次:2/%1").arg(d.pageCount())));
}

TEST(PrintPdf, AFailedExportKeepsTheOldFile)
{
    QTemporaryDir dir;
    PrintDoc d;
    buildReport(d, 3);
    EXPECT_FALSE(d.exportPdf(dir.filePath(QStringLiteral("missing/folder/x.pdf"))));
    EXPECT_FALSE(d.lastError().isEmpty());

    PrintDoc empty;
    empty.startDoc();
    empty.endDoc();
    const QString path = dir.filePath(QStringLiteral("old.pdf"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A document with no pages refuses to export. Reading the file back byte for byte shows that
    // the existing file was not truncated or replaced.
    EXPECT_FALSE(empty.exportPdf(path)); // no pages
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
}

TEST(PrintPdf, PageImagesShowTheDrawing)
{
    PrintDoc d;
    // A 2×1 inch page at 72 dpi renders as 144×72 pixels, as the size checks below expect.
    d.setPaperSize(QPageSize(QSizeF(2, 1), QPageSize::Inch, QStringLiteral("2x1")));
    d.setMarginLeft(100);
    d.setMarginTop(100);
    d.startDoc();
    d.setBrushColor(Qt::black);
    d.drawBox(0, 0, 720, 720);
    d.paragraph(QStringLiteral("中文"));
    d.endDoc();
    const QImage img = d.pageImage(1, 72);
    EXPECT_EQ(img.width(), 144);
    EXPECT_EQ(img.height(), 72);
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(140, 70), QColor(Qt::white));
}

TEST(PrintTextFile, LaysOutUtf8AndBig5Files)
{
    QTemporaryDir dir;
    struct Case { const char *name; QByteArray bytes; };
    // The "\r\n" ends a line and "\f" forces a page break. That is why each case expects two
    // pages, with "第二行" on page 1 and "第二頁" on page 2.
    const QString text = QStringLiteral("第一行\r\n第二行\f第二頁");
    // The same text is written once as UTF-8 and once as Big5, and both files must lay out the
    // same way.
    const Case cases[] = {{"utf8.txt", text.toUtf8()}, {"big5.txt", Big5::encode(text)}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        PrintDoc d;
        d.setMetrics(TextMetrics::fixed());
        ASSERT_TRUE(d.printTextFile(path)) << c.name;
        ASSERT_EQ(d.pageCount(), 2) << c.name;
        EXPECT_TRUE(d.dumpPage(1).contains(QStringLiteral("\"第二行\""))) << c.name;
        EXPECT_TRUE(d.dumpPage(2).contains(QStringLiteral("\"第二頁\""))) << c.name;
    }
    PrintDoc d;
    // A file that does not exist makes printTextFile return false and leaves a non-empty
    // lastError.
    EXPECT_FALSE(d.printTextFile(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_FALSE(d.lastError().isEmpty());
}
