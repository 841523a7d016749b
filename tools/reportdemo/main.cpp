// Opens the demo's sample monthly revenue report in the report preview, where it
// can be paged, zoomed, printed (also to a PDF file) and exported to CSV or Excel.
//
// With --barcode SETTING AMOUNT [BILLNO [FONTSIZE]] it shows the payment barcode
// screen for one bill instead (for instance --barcode CS4-123456789 350 261115-0042)
// and ends with 0 when the cashier chose to print the bill, 1 otherwise.

#include "core/Globals.h"
#include "core/fdQV3.h"
#include "preview/SampleReport.h"
#include "preview/frmPrint.h"
#include "receipt/frmBarcodeScreen.h"

#include <QApplication>
#include <QDate>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--barcode")) {
        qv::gBase.gsToday = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        qv::gShop.gsPOSID = QStringLiteral("POS01");
        const QVariant checkNo = args.size() > 4 ? QVariant(args[4]) : QVariant();
        const QVariant size = args.size() > 5 ? QVariant(args[5]) : QVariant(25);
        const bool print = qv::frmBarcodeScreen::instance().ShowBarcode(size, args[2].toUpper(), args[3].toDouble(), checkNo);
        return print ? 0 : 1;
    }
    qv::frmPrint *w = qv::ShowSampleReport();
    w->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(w, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
