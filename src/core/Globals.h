#pragma once
// Shared values of the base module, set at start-up and read everywhere.
// Other shared values live in their own structs (shop options, the store
// link's reply values) next to the code that owns them.

#include <QString>

namespace qv {

struct BaseSettings {
    // Files (set by InitGlobal)
    QString gsIniFile;
    QString gsLogFile;
    QString gsErrFile;
    // Section PARAM of the settings file
    QString gsCustName;
    QString gsCorpName;
    QString gsCalendar = QStringLiteral("YYYY/MM/DD");
    QString gsDateSep = QStringLiteral("/");
    QString gsLogoFile;
    QString gsPrintCheckLogo;
    QString gsUserID;
    // The operator's group (key of the store rights); "" = look it up from id_user.
    QString gsGrpID;
    QString gsAmtFmt = QStringLiteral("#,##0");
    QString gsComputerName;
    // SQL dialect of the connected store: "'" until a store answers, "#" for JET
    QString gsDateQuote = QStringLiteral("'");
    QString gsDBNow;
    // Today as "YYYY/MM/DD", fixed at start-up
    QString gsToday;
};

extern BaseSettings gBase;

// Back to the start values (tests).
void resetBaseSettings();

} // namespace qv
