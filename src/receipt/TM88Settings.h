#pragma once
// The print settings of the receipt-printing window, read once per window
// load from the parameter table (xxPARAM) and the per-user registry (QV3/KP,
// QV3/TM). The table below is the one description of every setting: key,
// source, transformation and default.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qv {

struct TM88Settings {
    QString fvPrintOrderNoCustID, fvInvPrintPoint, fvKPSortByType, fvPrintTakeOutNo, fvPrintCheckLogo,
        fvPrintCheckNoFreeAmt, fvPrintCheckNTAmt, fvPrintCheckBarCode, fvPrintCheckNoTblName, fvPrintCheckNoCheckNo,
        fvPrintOrderAddBox;
    double fvPrintCheckFontSize = 0, fvPrintOrderFontSize = 0, fvPrintOrderFontSizeH = 0;
    QString fvPrintOrderAddLine, fvPrintOrderNoTime, fvPrintCheckINV, fvPrintCheckENG, fvChkPrintCheck455Cut,
        fvChkNoServType, fvChkOrderSort, fvChkCheckPrintRemark, fvChkPrintKPremark, fvChkNoDeductDetail,
        fvChkCheckPrintHRemark, fvPrintPackAddr, fvPrintPackRemark1, fvPrintPackRemark2, fvSlipRemark1, fvSlipRemark2,
        fvSlipRemark3, fvSlipRemark4;
    double fvLblTopMarginOrder = 0;
    QString fvChkLPTNoAdjustHS, fvChkPrintCheck58R, fvChkLPTRemarkDW, fvTaxCap, fvCalcService, fvServicerate,
        fvChkPrintVIPName, fvChkCheckInvNo, fvChkNoSeqNo, fvChkPrintOrderListAll, fvPackSumKPTYPE, fvTakeOutNS;
    double fvTMXLT = 0;
    QString fvPrintCheckChange, fvPrintCheckSkip, fvHideTimeMark, fvPrintCheckNoTime, fvPrintCheckEnterTime,
        fvPrintOrderEnterTime, fvPrintCheckCustName, fvPrintCheckInvHead;
    double fvPrintPackFontSize = 0;

    // Layout values (twips).
    int fvTopY = 0, fvLineWidth = 0, fvTailY = 0;

    // Reads every setting in the table's order (parameters through
    // readParam on the shared connection, registry values through
    // GetSetting) and sets the layout values. False when a parameter cannot
    // be read (said once): the settings are then not to be printed with.
    bool load();
};

// Whether a window's print settings were read. A window whose read failed
// prints nothing with settings it does not hold: each later call reads them
// again first; the calls of the action that failed (its event-loop turn)
// print nothing and say nothing more.
class SettingsRead {
public:
    // Reads now; false when the read failed.
    bool load(const std::function<bool()> &read);
    // True when the settings are held, read again here when they were not.
    bool ready(const std::function<bool()> &read);

private:
    bool m_read = true;
    std::shared_ptr<bool> m_failedThisTurn = std::make_shared<bool>(false);
};

// One row of the settings table.
struct TM88SettingRow {
    enum Source { Param, Registry, RegistryTM };
    enum Rule {
        Upper,       // upper-cased
        UpperFound,  // upper-cased when found, else left empty (no default)
        UpperTrim,   // trimmed, then upper-cased
        Text,        // as stored
        YOrEmpty,    // "Y" when exactly "Y", else ""
        YOrN,        // "Y" when exactly "Y", else "N"
        Number,      // the leading number (0 when none)
        NonEmpty,    // as stored; the empty text becomes the default
        LeftOffset,  // number; "" reads as the default; outside 0..300 the default
        FontSize     // number; below 5 the default
    };
    int no;
    const char *key;
    Source source;
    Rule rule;
    const char *def; // nullptr: no default
    QString TM88Settings::*text;
    double TM88Settings::*number;
};

// The 55 settings in the order the window reads them.
const QList<TM88SettingRow> &tm88SettingRows();

// A stored value under a row's rule; found: the source had a value (for
// parameters, a non-empty one).
QString tm88Transform(const TM88SettingRow &row, const QString &stored, bool found);

} // namespace qv
