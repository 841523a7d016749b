/*
 * Writes a grid to a Big5 comma-separated file and shows short messages on a status panel.
 * SaveFG2CSV checks the grid and the target name; gridCsvBytes then builds every line in memory,
 * masking typed-text columns through TypedTextShown; only after that does writeFileAtomic put the
 * bytes on disk. A grid with a character Big5 cannot hold therefore throws before any file exists.
 * SaveFG2CSV and DispElaMsg catch their own errors and show them under their own names.
 */
#include "basADOFG.h"

#include "AppError.h"
#include "basADODB.h"
#include "basBase.h"
#include "basBaseSql.h"
#include "basBaseText.h"
#include "platform/Big5.h"
#include "platform/ProgramEnd.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace qv {
namespace {

// Column data types whose cells go out quoted through QuotStr; cells of every other type are
// written as they stand.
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

bool HoldsTypedText(const QString &psHeading)
{
    static const QStringList typed = {QStringLiteral("備註"), QStringLiteral("備註說明"), QStringLiteral("客戶編號"),
                                      QStringLiteral("Remark"), QStringLiteral("CustNo")};
    return typed.contains(psHeading.trimmed(), Qt::CaseInsensitive);
}

FlexGrid::CellText TypedTextShown(const FlexGrid &pFG)
{
    QList<int> typed;
    // Only row 0 is read as headings, and a grid without rows gives an empty list, so every cell
    // passes through unchanged.
    for (int c = 0; pFG.rows() > 0 && c < pFG.cols(); ++c)
        if (HoldsTypedText(pFG.textMatrix(0, c)))
            typed << c;
    return [typed](int, int col, const QString &text) { return typed.contains(col) ? MaskCardText(text) : text; };
}

QByteArray gridCsvBytes(const FlexGrid &pFG, const QString &fileName)
{
    QByteArray out;
    const FlexGrid::CellText shown = TypedTextShown(pFG);
    const int first = pFG.textView(0, 0) == u"RNo" ? 1 : 0;
    const int cols = pFG.cols();
    QString line;
    bool unmappable = false;
    for (int r = 0; r < pFG.rows(); ++r) {
        line.clear();
        for (int c = first; c < cols; ++c) {
            if (c > first)
                line += u',';
            // The heading row is neither masked nor quoted. The masked text is held in kept so
            // that the view below points at storage that lives for the whole iteration.
            const QString kept = r > 0 ? shown(r, c, pFG.textView(r, c).toString()) : QString();
            QStringView cell = r > 0 ? QStringView(kept) : pFG.textView(r, c);
            if (r > 0 && isTextType(pFG.colDataType(c)))
                line += QuotStr(cell.toString());
            else
                line += cell;
        }
        line += QLatin1String("\r\n");
        // Each line is encoded on its own. A failing line is dropped and the scan goes on, but any
        // failure ends in the throw below, so bytes are returned only when every line encodes.
        Big5Result enc = Big5::encodeForFile(line);
        if (!enc.ok()) {
            unmappable = true;
            continue;
        }
        out += enc.bytes;
    }
    if (unmappable)
        throw AppError(errInvalidCall, Big5::missMessage(QDir::toNativeSeparators(fileName), pFG.big5Misses(0, first, shown)), true);
    return out;
}

void writeFileAtomic(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(errFileIO, fileName + QStringLiteral(": ") + f.errorString());
    // A short write cancels the save file, so the target is never replaced by a partial file.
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
        // An empty grid gives false without any message.
        if (pFG.rows() == 0)
            return false;
        const QString name = localName(psFileName);
        if (QFileInfo::exists(name)) {
            Prompt::msgBox(fileExistText(name), vbOKOnly);
            return false;
        }
        // Built in full first, so a grid that cannot be written leaves no file behind.
        writeFileAtomic(name, gridCsvBytes(pFG, name));
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SaveFG2CSV"), e);
        return false;
    }
}

void DispElaMsg(StatusPanel *pEla, const QString &psMsg, int pnBeep)
{
    try {
        // pEla may be deleted while events run below. For a panel that is a QObject, the QPointer
        // notices this and panel() then gives null; a panel that is not a QObject is always used
        // as given.
        QPointer<QObject> alive = dynamic_cast<QObject *>(pEla);
        const bool isObject = alive;
        auto panel = [&]() -> StatusPanel * { return (isObject && !alive) ? nullptr : pEla; };
        // Without an application object no events are run, and the 0.2-second hold is skipped.
        const bool events = QCoreApplication::instance() != nullptr;
        if (panel()) {
            panel()->setCaption(psMsg);
            panel()->setFloodPercent(100);
            if (events)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        for (int i = 0; i < pnBeep; ++i)
            Prompt::beep();
        // The hold is skipped once the program is ending, and wakeOnEnd lets an end that starts
        // during the hold quit the loop early.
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
