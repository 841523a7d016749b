/*
 * Loads the receipt-printer settings into a TM88Settings object from one fixed table of rows. Each
 * row names a key, a source (the parameter store, or the "KP" or "TM" registry section under
 * "QV3"), a shaping rule and a default. load walks the table in order, reads each raw value,
 * shapes it with tm88Transform and stores the result in either a text member or, through Val, a
 * number member. SettingsRead wraps any such load so that, once a read has failed and raised
 * m_failedThisTurn, ready stops calling it while that flag is set.
 */
#include "TM88Settings.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "platform/EventTurn.h"
#include "platform/UserSettings.h"

namespace qv {

// Built once on the first call as a function-local static and shared by every later caller; each
// row fills exactly one of the text or number member pointers, and load picks the member by
// testing text first. Row 3 has a null default, which tm88Transform turns into an empty string.
const QList<TM88SettingRow> &tm88SettingRows()
{
    using R = TM88SettingRow;
    static const QList<TM88SettingRow> rows = {
        {1, "PrintOrderNoCustID", R::Param, R::Upper, "", &TM88Settings::fvPrintOrderNoCustID, nullptr},
        {2, "InvPrintPoint", R::Param, R::Upper, "", &TM88Settings::fvInvPrintPoint, nullptr},
        {3, "KPSortByType", R::Param, R::UpperFound, nullptr, &TM88Settings::fvKPSortByType, nullptr},
        {4, "PrintTakeOutNo", R::Param, R::Upper, "N", &TM88Settings::fvPrintTakeOutNo, nullptr},
        {5, "PrintCheckLogo", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckLogo, nullptr},
        {6, "PrintCheckNoFreeAmt", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckNoFreeAmt, nullptr},
        {7, "PrintCheckNTAmt", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckNTAmt, nullptr},
        {8, "PrintCheckBarCode", R::Param, R::Upper, "", &TM88Settings::fvPrintCheckBarCode, nullptr},
        {9, "PrintCheckNoTblName", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckNoTblName, nullptr},
        {10, "PrintCheckNoCheckNo", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckNoCheckNo, nullptr},
        {11, "PrintOrderAddBox", R::Param, R::Upper, "", &TM88Settings::fvPrintOrderAddBox, nullptr},
        {12, "PrintCheckFontSize", R::Param, R::Number, "13", nullptr, &TM88Settings::fvPrintCheckFontSize},
        {13, "PrintOrderFontSize", R::Param, R::Number, "13", nullptr, &TM88Settings::fvPrintOrderFontSize},
        {14, "PrintOrderFontSizeH", R::Param, R::Number, "15", nullptr, &TM88Settings::fvPrintOrderFontSizeH},
        {15, "PrintOrderAddLine", R::Param, R::Upper, "N", &TM88Settings::fvPrintOrderAddLine, nullptr},
        {16, "PrintOrderNoTime", R::Param, R::Upper, "N", &TM88Settings::fvPrintOrderNoTime, nullptr},
        {17, "PrintCheckINV", R::Param, R::UpperTrim, "N", &TM88Settings::fvPrintCheckINV, nullptr},
        {18, "PrintCheckENG", R::Param, R::UpperTrim, "N", &TM88Settings::fvPrintCheckENG, nullptr},
        {19, "chkPrintCheck455Cut", R::Registry, R::Text, "", &TM88Settings::fvChkPrintCheck455Cut, nullptr},
        {20, "chkNoServType", R::Registry, R::Text, "", &TM88Settings::fvChkNoServType, nullptr},
        {21, "ChkOrderSort", R::Registry, R::Text, "", &TM88Settings::fvChkOrderSort, nullptr},
        {22, "chkCheckPrintRemark", R::Registry, R::Text, "", &TM88Settings::fvChkCheckPrintRemark, nullptr},
        {23, "chkPrintKPremark", R::Registry, R::Text, "", &TM88Settings::fvChkPrintKPremark, nullptr},
        {24, "chkNoDeductDetail", R::Registry, R::Upper, "", &TM88Settings::fvChkNoDeductDetail, nullptr},
        {25, "chkCheckPrintHRemark", R::Registry, R::YOrN, "N", &TM88Settings::fvChkCheckPrintHRemark, nullptr},
        {26, "PrintPackAddr", R::Param, R::Upper, "N", &TM88Settings::fvPrintPackAddr, nullptr},
        {27, "PrintPackRemark1", R::Param, R::Text, "", &TM88Settings::fvPrintPackRemark1, nullptr},
        {28, "PrintPackRemark2", R::Param, R::Text, "", &TM88Settings::fvPrintPackRemark2, nullptr},
        {29, "SlipRemark1", R::Param, R::Text, "", &TM88Settings::fvSlipRemark1, nullptr},
        {30, "SlipRemark2", R::Param, R::Text, "", &TM88Settings::fvSlipRemark2, nullptr},
        {31, "SlipRemark3", R::Param, R::Text, "", &TM88Settings::fvSlipRemark3, nullptr},
        {32, "SlipRemark4", R::Param, R::Text, "", &TM88Settings::fvSlipRemark4, nullptr},
        {33, "lblTopMarginOrder", R::Registry, R::Number, "0", nullptr, &TM88Settings::fvLblTopMarginOrder},
        {34, "chkLPTNoAdjustHS", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkLPTNoAdjustHS, nullptr},
        {35, "chkPrintCheck58R", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkPrintCheck58R, nullptr},
        {36, "chkLPTRemarkDW", R::Registry, R::Text, "", &TM88Settings::fvChkLPTRemarkDW, nullptr},
        {37, "TaxCap", R::Registry, R::NonEmpty, "代小加計", &TM88Settings::fvTaxCap, nullptr},
        {38, "CalcService", R::Param, R::Upper, "N", &TM88Settings::fvCalcService, nullptr},
        {39, "Servicerate", R::Param, R::Text, "10%", &TM88Settings::fvServicerate, nullptr},
        {40, "chkPrintVIPName", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkPrintVIPName, nullptr},
        {41, "chkCheckInvNo", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkCheckInvNo, nullptr},
        {42, "chkNoSeqNo", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkNoSeqNo, nullptr},
        {43, "chkPrintOrderListAll", R::Registry, R::YOrEmpty, "", &TM88Settings::fvChkPrintOrderListAll, nullptr},
        {44, "PackSumKPTYPE", R::Param, R::Upper, "N", &TM88Settings::fvPackSumKPTYPE, nullptr},
        {45, "TakeOutNS", R::Param, R::Upper, "N", &TM88Settings::fvTakeOutNS, nullptr},
        {46, "TMXLT", R::RegistryTM, R::LeftOffset, "90", nullptr, &TM88Settings::fvTMXLT},
        {47, "PrintCheckChange", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckChange, nullptr},
        {48, "PrintCheckSkip", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckSkip, nullptr},
        {49, "HideTimeMark", R::Param, R::Upper, "N", &TM88Settings::fvHideTimeMark, nullptr},
        {50, "PrintCheckNoTime", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckNoTime, nullptr},
        {51, "PrintCheckEnterTime", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckEnterTime, nullptr},
        {52, "PrintOrderEnterTime", R::Param, R::Upper, "N", &TM88Settings::fvPrintOrderEnterTime, nullptr},
        {53, "PrintCheckCustName", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckCustName, nullptr},
        {54, "PrintCheckInvHead", R::Param, R::Upper, "N", &TM88Settings::fvPrintCheckInvHead, nullptr},
        {55, "PrintPackFontSize", R::Param, R::FontSize, "14", nullptr, &TM88Settings::fvPrintPackFontSize},    };
    return rows;
}

// A parameter row whose key was not found returns its default, except UpperFound, which returns
// empty so "not set" stays distinguishable. Registry rows always reach the switch, so Number and
// Text get no default, e.g. an empty registry TaxCap becomes "代小加計" only because NonEmpty checks
// for it.
QString tm88Transform(const TM88SettingRow &row, const QString &stored, bool found)
{
    using R = TM88SettingRow;
    const QString def = row.def ? QString::fromUtf8(row.def) : QString();
    const auto number = [](double v) { return ToText(v); };
    if (row.source == R::Param && !found)
        return row.rule == R::UpperFound ? QString() : def;
    switch (row.rule) {
    case R::Upper:
    case R::UpperFound:
        return stored.toUpper();
    case R::UpperTrim:
        return stored.trimmed().toUpper();
    case R::Text:
        return stored;
    case R::YOrEmpty:
        return stored == QLatin1String("Y") ? QStringLiteral("Y") : QString();
    case R::YOrN:
        return stored == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
    case R::Number:
        return number(Val(stored));
    case R::NonEmpty:
        return stored.isEmpty() ? def : stored;
    // Empty or out-of-range values fall back to the default, e.g. stored "350" gives 350 > 300, so
    // Val("90") and the result is "90"; stored "-5" also gives "90".
    case R::LeftOffset: {
        const double v = Val(stored.isEmpty() ? def : stored);
        return number(v < 0 || v > 300 ? Val(def) : v);
    }
    // Values below 5 are replaced by the default, e.g. stored "3" gives "14"; there is no upper
    // bound.
    case R::FontSize: {
        const double v = Val(stored);
        return number(v < 5 ? Val(def) : v);
    }
    }
    // Reached only by a rule value outside the listed cases; the raw value then passes through
    // unchanged.
    return stored;
}

bool TM88Settings::load()
{
    // These three layout values are fixed here and are not read from either store.
    fvTopY = 100;
    fvLineWidth = 3680;
    fvTailY = 8000;
    for (const TM88SettingRow &row : tm88SettingRows()) {
        QString stored;
        bool found = true;
        if (row.source == TM88SettingRow::Param) {
            const ParamRead read = readParam(QString::fromLatin1(row.key), stored);
            // Returning here leaves the members of earlier rows already overwritten and later rows
            // holding their previous values.
            if (read == ParamRead::Failed)
                return false; // not the default: a value unknown
            // A missing key is not an error: found becomes false and tm88Transform substitutes the
            // default.
            found = read == ParamRead::Found;
        } else {
            // Registry reads have no not-found state, so found stays true and an empty stored
            // value still goes through the row's rule.
            stored = GetSetting(QStringLiteral("QV3"),
                                row.source == TM88SettingRow::RegistryTM ? QStringLiteral("TM") : QStringLiteral("KP"),
                                QString::fromLatin1(row.key));
        }
        const QString v = tm88Transform(row, stored, found);
        // Number members store Val of the shaped text, e.g. "13" gives 13, so the Number and
        // FontSize rules have already normalised the text through ToText.
        if (row.text)
            this->*row.text = v;
        else
            this->*row.number = Val(v);
    }
    return true;
}

bool SettingsRead::load(const std::function<bool()> &read)
{
    // m_read is overwritten on every call, so a failing reload turns a previous success back into
    // false.
    m_read = read();
    if (!m_read)
        raiseForThisTurn(m_failedThisTurn);
    return m_read;
}

bool SettingsRead::ready(const std::function<bool()> &read)
{
    // Short-circuits: after one success it returns true without reading again; while the flag
    // behind m_failedThisTurn is set it returns false without calling read; only otherwise does it
    // try load.
    return m_read || (!*m_failedThisTurn && load(read));
}

} // namespace qv
