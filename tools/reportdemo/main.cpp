// Opens the demo's sample monthly revenue report in the report preview, where it
// can be paged, zoomed, printed (also to a PDF file) and exported to CSV or Excel.
//
// With --barcode SETTING AMOUNT [BILLNO [FONTSIZE]] it shows the payment barcode
// screen for one bill instead (for instance --barcode CS4-123456789 350 261115-0042)
// and ends with 0 when the cashier chose to print the bill, 1 otherwise.
//
// With --invoice-lists it makes the demo month of today (as ./run.sh does),
// opens the head office with it in a temporary database and shows the invoice
// window's two food and room-charge lists: the monthly list of the month's closed
// days and the daily list of the last day billed at register WS01; it says which
// on its output. It ends when both previews are left (離開 or Esc).
//
// The sample report and the lists end with 0 once their previews are left.

#include "DemoMonth.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "invoice/fmQV0214.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/QtTranslations.h"
#include "core/fdQV3.h"
#include "preview/SampleReport.h"
#include "preview/frmPrint.h"
#include "receipt/frmBarcodeScreen.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Ends the demo once the operator has left every preview it shows. A preview
// is left when it is hidden (離開 hides it and keeps it for a later Show) or
// gone (Esc closes it); a window minimised by the window system stays visible.
class PreviewsLeft : public QObject {
public:
    using QObject::QObject;
    void watch(QWidget *preview)
    {
        m_open.insert(preview);
        preview->installEventFilter(this);
        connect(preview, &QObject::destroyed, this, [this, preview] { leave(preview); });
    }
    bool watching() const { return !m_open.isEmpty(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !static_cast<QWidget *>(watched)->isVisible())
            leave(watched);
        return false;
    }

private:
    void leave(QObject *preview)
    {
        if (m_open.remove(preview) && m_open.isEmpty())
            QCoreApplication::quit();
    }
    QSet<QObject *> m_open;
};

int invoiceLists(QApplication &app)
{
    QTemporaryDir dir;
    // The demo month of today, as ./run.sh makes it for the stores and the shared database.
    const QDateTime now = qv::Clock::now();
    if (!dir.isValid()) {
        std::fprintf(stderr, "qv71-reportdemo: no temporary folder for the demo database\n");
        return 1;
    }
    if (const QString error = qv::demo::useDemoMonth(dir.filePath(QStringLiteral("data")), now); !error.isEmpty()) {
        std::fprintf(stderr, "qv71-reportdemo: %s\n", error.toUtf8().constData());
        return 1;
    }
    qv::DbParams p;
    p.kind = qv::DbKind::SQLite;
    p.file = dir.filePath(QStringLiteral("QV71HQ.DB"));
    if (!qv::OpenHQWith(p, true, true)) {
        std::fprintf(stderr, "qv71-reportdemo: the demo database could not be opened\n");
        return 1;
    }
    qv::Recordset rs = qv::gADO.gcnHQ.query(QStringLiteral(
        "SELECT Min(OPDate) AS B, Max(OPDate) AS E, "
        "(SELECT Max(OPDate) FROM INVOICE WHERE POSID = 'WS01') AS D FROM INVOICE"));
    const QString b = rs.text(QStringLiteral("B")).left(10), e = rs.text(QStringLiteral("E")).left(10);
    const QString d = rs.text(QStringLiteral("D")).left(10);
    rs.close();
    qv::gBase.gsToday = now.date().toString(QStringLiteral("yyyy/MM/dd"));
    std::printf("demo month ending %s: the monthly list of %s to %s, the daily list of %s\n",
                qv::gBase.gsToday.toUtf8().constData(), b.toUtf8().constData(), e.toUtf8().constData(), d.toUtf8().constData());
    std::fflush(stdout);
    qv::fmQV0214 &w = qv::fmQV0214::instance();
    auto *left = new PreviewsLeft(&app);
    for (QWidget *preview : {static_cast<QWidget *>(w.PrintKTVMonthList(b, e)), static_cast<QWidget *>(w.PrintKTVdetail(d))})
        if (preview && preview->isVisible())
            left->watch(preview);
    const int rc = left->watching() ? app.exec() : 1;
    qv::fmQV0214::dropInstance();
    qv::CloseHQ();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qv::installQtTranslations();
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--barcode")) {
        qv::gBase.gsToday = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        qv::gShop.gsPOSID = QStringLiteral("POS01");
        const QVariant checkNo = args.size() > 4 ? QVariant(args[4]) : QVariant();
        const QVariant size = args.size() > 5 ? QVariant(args[5]) : QVariant(25);
        const bool print = qv::frmBarcodeScreen::instance().ShowBarcode(size, args[2].toUpper(), args[3].toDouble(), checkNo);
        return print ? 0 : 1;
    }
    if (args.size() >= 2 && args[1] == QLatin1String("--invoice-lists"))
        return invoiceLists(app);
    QPointer<qv::frmPrint> w = qv::ShowSampleReport();
    auto *left = new PreviewsLeft(&app);
    left->watch(w);
    const int rc = app.exec();
    delete w; // left by 離開: hidden, not yet gone
    return rc;
}
