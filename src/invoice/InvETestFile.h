#pragma once
// The e-invoice test file: a log file for a test case of the grid fgTestFile
// (start, end, file name), written into the DAT folder and, after a question,
// uploaded through the upload tool's settings.

#include "InvELog.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qv {
class FlexGrid;
}

namespace qv::inv {
namespace InvETestFile {

// Checks the typed period: both texts must be dates (any typed form the date
// boxes take), then the end may not lie before the start. "" when good, with
// both dates set; else the message to show.
QString checkPeriod(const QString &startText, const QString &endText, QDate &dateB, QDate &dateE);

// The upload tool's settings QVSendVHQ / FTP in the owner-only settings file:
// FtpHostIP, FtpUserName, FtpPassword = the three InvELogFTP items, SendDir = "".
bool saveUploadSettings(const QStringList &items);

// The test-file button: the current row of the grid (header row 0), the period
// check, the log file under the row's name, the question and the upload.
// Messages through the Prompt seam. Returns the written file's path or "".
QString run(const FlexGrid &fgTestFile, const QString &posId, const KeypadAsk &keypad);

} // namespace InvETestFile
} // namespace qv::inv
