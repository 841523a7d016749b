// Opens the demo's sample monthly revenue report in the report preview, where it
// can be paged, zoomed, printed (also to a PDF file) and exported to CSV or Excel.

#include "preview/SampleReport.h"
#include "preview/frmPrint.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qv::frmPrint *w = qv::ShowSampleReport();
    w->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(w, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
