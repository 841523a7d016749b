#include "basADOFG.h"

#include "AppError.h"
#include "basADODB.h"
#include "basBase.h"
#include "basBaseSql.h"
#include "platform/Big5.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace qv {
namespace {

bool isTextType(int type)
{
    return type == 8 || type == 30 || type == 31;
}

// Paths may come with the classic "\" separator.
QString localName(QString path)
{
    return path.replace(u'\\', u'/');
}

QString fileExistText(const QString &fileName)
{
    return KXMSG(QStringLiteral("FileExist"), fileName);
}

} // namespace

QByteArray gridCsvBytes(const FlexGrid &pFG)
{
    QByteArray out;
    const int first = pFG.textView(0, 0) == u"RNo" ? 1 : 0;
    const int cols = pFG.cols();
    QString line;
    QString unmappable;
    for (int r = 0; r < pFG.rows(); ++r) {
        line.clear();
        for (int c = first; c < cols; ++c) {
            if (c > first)
                line += u',';
            QStringView cell = pFG.textView(r, c);
            if (r > 0 && isTextType(pFG.colDataType(c)))
                line += QuotStr(cell.toString());
            else
                line += cell;
        }
        line += QLatin1String("\r\n");
        Big5Result enc = Big5::encodeChecked(line);
        if (!enc.ok()) {
            unmappable += enc.unmappable;
            continue;
        }
        out += enc.bytes;
    }
    if (!unmappable.isEmpty())
        throw AppError(errInvalidCall, QStringLiteral("Big5 has no form for: %1").arg(unmappable));
    return out;
}

void writeFileAtomic(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(errFileIO, fileName + QStringLiteral(": ") + f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        throw AppError(errFileIO, fileName + QStringLiteral(": ") + why);
    }
    if (!f.commit())
        throw AppError(errFileIO, fileName + QStringLiteral(": ") + f.errorString());
}

bool SaveFG2CSV(const FlexGrid &pFG, const QString &psFileName)
{
    try {
        if (pFG.rows() == 0)
            return false;
        const QString name = localName(psFileName);
        if (QFileInfo::exists(name)) {
            Prompt::msgBox(fileExistText(name), vbOKOnly);
            return false;
        }
        // Built in full first, so a grid that cannot be written leaves no file behind.
        writeFileAtomic(name, gridCsvBytes(pFG));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SaveFG2CSV"), e);
        return false;
    }
}

void DispElaMsg(StatusPanel *pEla, const QString &psMsg, int pnBeep)
{
    try {
        QPointer<QObject> alive = dynamic_cast<QObject *>(pEla);
        const bool isObject = alive;
        auto panel = [&]() -> StatusPanel * { return (isObject && !alive) ? nullptr : pEla; };
        const bool events = QCoreApplication::instance() != nullptr;
        if (panel()) {
            panel()->setCaption(psMsg);
            panel()->setFloodPercent(100);
            if (events)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        for (int i = 0; i < pnBeep; ++i)
            Prompt::beep();
        if (panel() && events && !ProgramEnd::ending()) {
            // Hold the message on screen; the window keeps painting, clicks wait.
            QEventLoop loop;
            ProgramEnd::wakeOnEnd(loop);
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (panel())
            panel()->setFloodPercent(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("DispElaMsg"), e);
    }
}

} // namespace qv
