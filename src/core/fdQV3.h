#pragma once
// The shop options (what the shop is called, its POS station, the closing
// text of tickets and bills and the print switches) and two lookups in the
// POS tables: the captions of the main pay types and a bill's stored-value
// card transaction. The options are read once at start-up from xxPARAM on the
// shared connection (keys listed at ShopOptions::keys()).

#include <QString>
#include <QStringList>

namespace qv {

struct ShopOptions {
    QString gsStoreName;       // StoreName
    QString gsPOSID;           // POSID
    QString gsTailText;        // TailText
    QString gsBillNote;        // BillNote
    QString gvCustVariant;     // CustVariant
    QString gvVCardType;       // VCardType: "4", "V", "R" ...
    QString gvPointRate;       // PointRate (number)
    QString gvMemberAmtAdd;    // MemberAmtAdd (number)
    QString gvSumOrderItems;   // SumOrderItems "Y"
    QString gvCardTypeSum;     // CardTypeSum "Y"
    QString gvBillNoteOff;     // BillNoteOff "Y"
    QString gvPrintServID;     // PrintServID "Y"
    QString gvPrintTimeMark;   // PrintTimeMark "Y"
    QString gvOrderTicketFlag; // OrderTicketFlag "Y"
    QString gvKPPrintPrice;    // KPPrintPrice "Y"
    QString gvKPNoCode;        // KPNoCode
    QString gvAmtRoundMode;    // AmtRoundMode "2" ...
    QString gvTaxFreeSum;      // TaxFreeSum "Y"
    QString gvInvEOption;      // InvEOption "Y"
    QString gvInvEPage;        // InvEPage "Y"
    QString gvTicketTblMode;   // TicketTblMode "Y": short ticket numbers, table-name titles
    QString gvHideOrderAmt;    // HideOrderAmt "Y": order tickets without amounts
    QString gvSeqNoMode;       // SeqNoMode: numbering of slips and bills, "Y", "P" or "C"
    QString gvUseCardType;     // UseCardType "Y": invoice card types behind a credit-card pay caption
    QString gvDeductCap;       // DeductCap: caption of the bill's deduction-amount row
    QString gsVCardSystem;     // VCardSystem: not empty, bills print the bill's stored-value card transaction
    QString gvHideVCardLog;    // HideVCardLog "Y": the invoice bill prints no card transaction

    // The xxPARAM keys, in the order of the members above.
    static QStringList keys();
};

extern ShopOptions gShop;

// Reads every option from xxPARAM (a missing key leaves the option empty).
// A read that fails is said once and changes no option: false.
bool LoadShopOptions();
void resetShopOptions();

// Captions of pay types 1 to 4 from xxCODE (CodeType PayType); a type without
// a row gets an empty caption. A read that fails throws, for the action's own
// reporter: nothing prints with the captions left out.
void getMainPayType(QString &pvPay1Cap, QString &pvPay2Cap, QString &pvPay3Cap, QString *pvPay4Cap = nullptr);

// The latest stored-value card transaction of a card on a bill today; false
// when there is none. A read that fails throws: it is never taken for none.
bool GetTxnLog_VCard(const QString &pvCardNo, const QString &pvCheckNo, QString &pvTxnType, double &pvPreBalance,
                     double &pvBalance, QString &pvRemark, QString &pvRemarkItem);

} // namespace qv
