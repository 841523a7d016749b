// Renders the main window connected to a demo store, offscreen with the CJK
// fonts, so the picture in docs/ can always be made again. With
// QV_SCREENSHOT_OUT set (scripts/screenshot.sh) the picture is written there.
#include "MainWindowFixture.h"

#include "core/StoreLink.h"
#include "support/StoreSimProcess.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace qv;

namespace {

using qvtest::sourceText;

class Screenshot : public qvtest::MainWindowTest {};

} // namespace

TEST_F(Screenshot, MainWindowConnectedToADemoStore)
{
    // The demo store's data, on SQLite without the head office's date collation.
    QString init = sourceText("db/schema_sqlite.sql");
    ASSERT_FALSE(init.isEmpty());
    init.replace(QStringLiteral(" COLLATE QVDATE"), QString());
    init += sourceText("db/seed_base.sql") + sourceText("db/demo_S01.sql");
    qvtest::StoreSimProcess sim;
    sim.setInitSql(init);
    ASSERT_TRUE(qvtest::startOnFourDigitPort(sim, {"--password", "8527", "--tag", "S01"}));
    const quint16 port = sim.port();

    dir->writeIni({QStringLiteral("CustName=示範餐飲股份有限公司"), "TAB_INV=Y", "FontSize=11"});
    writeStoreList({QStringLiteral("台北信義店,127.0.0.1,8527,02-2722-8801,,%1").arg(port),
                    QStringLiteral("台中公益店,127.0.0.1,8527,04-2322-5566,,%1").arg(port == 9999 ? 9998 : port + 1),
                    QStringLiteral("高雄夢時代店,127.0.0.1,8527,07-812-3388,,%1").arg(port == 9999 ? 9997 : port + 2)});
    // A CJK face for every text, as an operator's desktop has.
    const QStringList families = QFontDatabase::families();
    for (const char *f : {"Noto Sans CJK TC", "AR PL UMing TW"}) {
        if (families.contains(QString::fromLatin1(f))) {
            QFont font(QString::fromLatin1(f));
            font.setPointSize(10);
            QApplication::setFont(font);
            break;
        }
    }
    open();
    w->resize(1180, 720);
    w->show();
    grid("fgIP").setRow(1);
    w->storeList().fgIP_Click();
    w->cmdConnect_Click();
    ASSERT_TRUE(w->link().waitForLogin(100));
    ASSERT_EQ(lamps(), "G--");
    QApplication::processEvents();

    const QImage img = w->grab().toImage();
    QApplication::setFont(QFont());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), w->width() * int(img.devicePixelRatio()));
    QTemporaryDir tmp;
    const QString out = qEnvironmentVariableIsSet("QV_SCREENSHOT_OUT") ? qEnvironmentVariable("QV_SCREENSHOT_OUT")
                                                                        : tmp.filePath("mainwindow.png");
    ASSERT_TRUE(img.save(out, "PNG")) << out.toStdString();
    QImage back(out);
    EXPECT_EQ(back.size(), img.size());
}
