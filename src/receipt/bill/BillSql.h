#pragma once
// The statements of the bills, one plain function each. Every value enters
// through QuotStr; numbers in their plain text form.

#include <QString>

namespace qv::billsql {

// The bill row (openOnly: of a day not closed yet).
QString billRow(const QString &checkNo, bool openOnly = false);
// The bill's live invoices, by number.
QString invoices(const QString &checkNo);
// Item rows summed per order and item, complimentary rows left out (page bill;
// withRemark: the rows' remarks are grouped on too).
QString itemsSummed(const QString &checkNo, bool withRemark);
// Item rows summed per order, table and item (port bills).
QString itemsPortSummed(const QString &checkNo);
// Every item row of the bill (ESC/POS bills' wording).
QString itemsEscPlain(const QString &checkNo);
// Item rows summed per order, table and item with their advance-collection kind (ESC/POS bills).
QString itemsEscSummed(const QString &checkNo);
// The ESC/POS customer bill's count of the bill's priced order lines.
QString itemQtySum(const QString &checkNo);
// The voucher numbers of a store's bill.
QString voucherNumbersOfStore(const QString &billDate, const QString &checkNo, const QString &storeId);
// The QR slip's parameter row.
QString qrSlipParam();
// Every item row of the bill (openOnly: of a day not closed yet).
QString itemsPlain(const QString &checkNo, bool openOnly = false);
// Item rows joined to their order heads and summed, complimentary rows left out (classic bill).
QString itemsClassicSummed(const QString &checkNo);
// The bill's order heads by order id (first order, order remark).
QString orderHeads(const QString &checkNo);
// The same with the ESC/POS bills' wording.
QString orderHeadsEsc(const QString &checkNo);
// The bill's order heads by seating time.
QString orderHeadsByTime(const QString &checkNo);
// The guests of an open order (4x8 bill).
QString openOrderGuests(const QString &orderPID);
// The guests of one order of the bill.
QString orderGuests(const QString &checkNo, const QString &orderPID);
// The member as the head block reads it.
QString memberHead(const QString &vipNo);
// The member as the ESC/POS bills read it.
QString memberEsc(const QString &vipNo);
// The member as the footer reads it.
QString memberRow(const QString &vipNo);
// A set item's menu price.
QString menuPrice(const QString &itemName, double typeNo);
// The remark and amount rows of a deduction item (page bill: with its price).
QString deductRemarks(const QString &checkNo, const QString &orderPID, const QString &itemName, double price);
// The same without the price (classic bill).
QString deductRemarksClassic(const QString &checkNo, const QString &orderPID, const QString &itemName);
// Complimentary items summed (withRemark: per remark too).
QString freeItems(const QString &checkNo, bool withRemark);
// Complimentary items summed, without remarks (ESC/POS and invoice bills).
QString freeItemsSummed(const QString &checkNo);
// Complimentary items of the classic bill.
QString freeItemsClassic(const QString &checkNo);
// Gift vouchers on the bill, and their numbers.
QString voucherCount(const QString &checkNo);
QString voucherNumbers(const QString &billDate, const QString &checkNo);
// The bill amount the payment barcode screen shows.
QString billAmount(const QString &checkNo);

// The invoice bills' statements.
// The member as the invoice bill's head reads it.
QString memberHeadInvoice(const QString &vipNo);
// The remark rows of an item (qtyPositive: only rows of a positive quantity lend their remarks).
QString itemRemarks(const QString &checkNo, const QString &orderPID, const QString &itemName, double price,
                    bool qtyPositive);
// The quantity the count line shows: every row but deposits and advance collections.
QString itemCount(const QString &checkNo);
// The port bills' item count (kitchen types "DO" and "NI" left out).
QString itemCountPort(const QString &checkNo);
// The member row the port bills read for the name and the balance.
QString memberPort(const QString &vipNo);

} // namespace qv::billsql
