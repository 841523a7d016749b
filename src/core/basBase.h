#pragma once
// The base module: start-up settings, error reporting and logs, and (in the
// headers included at the end) SQL text and dates, the password cipher and
// the fixed-width text, path and process utilities.

#include "AppError.h"
#include "Globals.h"

#include <QString>
#include <QVariant>

namespace qv {

// --- Settings -----------------------------------------------------------
void InitGlobal(const QString &pvIniFile = QStringLiteral("KXPARAM.INI"), const QString &pvPath = {});
QString GetIni(const QString &psIniFile, const QString &psSection, const QString &psKey);
void WriteIni(const QString &psIniFile, const QString &psSection, const QString &psKey, const QString &psValue);
void CheckLogSize(const QVariant &pvMaxKB = QVariant());
void CheckErrSize(const QVariant &pvMaxKB = QVariant());
QString GetLoginUser();
// The data folder "DAT" beside the program folder (../DAT), found in any
// letter case and created as "DAT" when missing. Without trailing "/".
QString DatFolder();
QString GetComputer();

// --- Error reporting and logs -----------------------------------------
// The reporters take the failing procedure's name and the failure in hand.
void ShowError(const QString &pvProcName, const Failure &err);
int ShowErrorRet(const QString &pvProcName, const Failure &err);
void LogError(const QString &pvProcName, const Failure &err);
inline void ShowError(const QString &p, const std::exception &e) { ShowError(p, Failure::from(e)); }
inline int ShowErrorRet(const QString &p, const std::exception &e) { return ShowErrorRet(p, Failure::from(e)); }
inline void LogError(const QString &p, const std::exception &e) { LogError(p, Failure::from(e)); }

void WriteLog(const QString &psMsg, const QString &pvLogFile = {});
void WriteTEXT(const QString &psText, const QString &psFileName);

// The message part of an error block (lines 2 to 6, each ended by CR LF).
QString errorMessageText(const QString &procName, const Failure &err);
// Line 1 of an error block, without its line end.
QString errorStampLine();

} // namespace qv

#include "basBaseSql.h"
#include "basBaseText.h"
#include "basBaseCipher.h"
#include "basBaseForms.h"
