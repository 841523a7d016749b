/*
 * Sends payment and mall barcodes to the receipt printer as ESC/POS commands. sendBarcode takes a
 * kind's row from a BarcodeComposer table and checks the row's amount limit. It then composes
 * every symbol once, to refuse an amount that does not fit, and walks the row's steps. At each
 * Symbol step it composes again, so a quantity fetched by an earlier Quantity step is in the data.
 * EscBarCode, mallBillBarcodes, koruBillBarcodes and koruHeadingBarcode fill BarcodeValues from
 * the globals, pick the table, and default the quantity query to the bill's item sum.
 */
#include "EscBarcodes.h"

#include "PaymentBarcodePage.h"
#include "PortTickets.h"
#include "bill/BillEsc.h"
#include "bill/BillLoader.h"
#include "bill/BillSql.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/Globals.h"
#include "core/basBase.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"

namespace qv {

namespace {

// Builds one GS k command. CODE128 (73) uses the counted form: symbology, a length byte, then the
// data. CODE39 and ITF use the terminated form: the data followed by a NUL byte.
QByteArray symbolCommand(EscSymbology symbology, const QByteArray &data)
{
    QByteArray b;
    b.append(char(29)).append(char(107)).append(char(symbology));
    if (symbology == EscSymbology::Code128) {
        // The length byte counts the data sent, so no digit is cut off and
        // no following byte is swallowed as data.
        b.append(char(data.size())).append(data);
    } else {
        b.append(data).append(char(0));
    }
    return b;
}

} // namespace

BarcodeSent sendBarcode(EscOut &o, const BarcodeComposer &table, const QString &kind, const BarcodeValues &values,
                        const QuantityLookup &quantity, const QString &procName)
{
    BarcodeSent result;
    const BarcodeKind *row = table.printRow(kind);
    if (!row || row->print.steps.empty())
        return result;
    const BarcodePrint &p = row->print;
    // The limit compares the amount as a number: with amountBelow 50000, an amount of 49999 prints
    // and 50000 prints nothing.
    if (p.amountBelow > 0 && Val(ToText(values.amount)) >= p.amountBelow)
        return result;
    // A copy, because the Quantity step writes the fetched quantity into it for the Symbol steps
    // that follow.
    BarcodeValues v = values;
    // Checked before any step is sent, so an amount that is too long prints only the notice line
    // and never part of a barcode.
    for (const ComposedBarcode &c : BarcodeComposer::compose(*row, v)) {
        if (c.amountTooLong) {
            // A cut amount would ask the counter for another sum.
            WriteLog(procName + QStringLiteral(": 金額超過條碼欄位: ") + row->kind + u' ' + ToText(values.amount));
            o.line(PaymentBarcodePage::amountTooLongText());
            result.outcome = BarcodeSent::AmountTooWide;
            return result;
        }
    }
    for (const BarcodeStep &step : p.steps) {
        switch (step.kind) {
        case BarcodeStep::Settings:
            o.cmd({29, 104, p.height});
            o.cmd({29, 119, p.width});
            o.cmd({29, 72, 2});
            if (p.font)
                o.cmd({29, 102, 49});
            break;
        case BarcodeStep::LineFeed:
            o.line({});
            break;
        case BarcodeStep::Width1:
            o.cmd({29, 119, 1});
            break;
        case BarcodeStep::Quantity:
            try {
                // Without a lookup the quantity is 1. A throw stops the steps here: commands
                // already written stay, the rest are skipped, and the failure is returned.
                v.quantity = quantity ? quantity() : QVariant(1);
            } catch (const std::exception &e) {
                result.outcome = BarcodeSent::QueryFailed;
                result.failure = Failure::from(e);
                return result;
            }
            break;
        case BarcodeStep::Symbol: {
            // Composed again from v so the data holds the quantity; step.symbol indexes the row's
            // symbols, and at() throws on an index out of range.
            const QString data = BarcodeComposer::compose(*row, v).at(size_t(step.symbol)).data;
            EscSymbology symbology = p.symbology;
            // Only when the row allows it: ITF data with a non-digit or an odd count of digits,
            // such as 12345, goes out as CODE39 and is logged.
            if (symbology == EscSymbology::Itf && p.code39WhenNotItf && !itfCarries(data)) {
                WriteLog(procName + QStringLiteral(": ITF 無法編碼, 改印 CODE39: ") + data);
                symbology = EscSymbology::Code39;
            }
            // The data is encoded as Big5 bytes before the command is built around it.
            o.raw(symbolCommand(symbology, Big5::encode(data)));
            break;
        }
        }
    }
    result.outcome = BarcodeSent::Sent;
    return result;
}

QVariant billItemQuantity(const QString &checkNo)
{
    const QList<DbRow> rows = readRows(billsql::itemQtySum(checkNo));
    // No row gives 1.0; a row's Qty is taken as read.
    return rows.isEmpty() ? 1.0 : billNumber(rows.first(), "Qty");
}

BarcodeSent EscBarCode(EscOut &o, const QString &kind, const QString &code, const QVariant &amount,
                       const QString &checkNo, const QuantityLookup &quantity)
{
    const QString proc = QStringLiteral("frmTM88II_EscBarCode");
    // Today and the POS id come from the globals; quantity stays empty until a Quantity step fills
    // it.
    const BarcodeValues values {code, amount, checkNo, gBase.gsToday, gShop.gsPOSID, {}};
    // With no lookup from the caller, this bill's item sum is queried; the lambda captures checkNo
    // by reference, and checkNo lives through the call.
    const BarcodeSent sent = sendBarcode(o, BarcodeComposer::mallBill(), kind, values,
                                         quantity ? quantity : QuantityLookup([&checkNo] { return billItemQuantity(checkNo); }),
                                         proc);
    // Only a failed query is shown here; every outcome is still returned.
    if (sent.outcome == BarcodeSent::QueryFailed)
        ShowError(proc, sent.failure);
    return sent;
}

void mallBillBarcodes(EscOut &o, const QString &setting, const QString &ntAmt, double amount, double taxFree,
                      const QString &checkNo, const QuantityLookup &quantity)
{
    // An empty setting leaves kind and code empty.
    QString kind, code;
    if (!setting.isEmpty())
        BarcodeComposer::splitSetting(setting, kind, code);
    // With the split on and a tax-free code, two barcodes print: the taxable part with the bill's
    // code and the tax-free part with StoreCodeNT's code. Example: 1000 with 200 tax-free gives
    // 800 and 200.
    if (ntAmt == QLatin1String("Y")) {
        const QString ntCode = paramValue(QStringLiteral("StoreCodeNT")).value_or(QString()).toUpper(); // CODE39 and CODE128 set A carry no lower case, as the bill's own setting
        o.line({});
        // No tax-free code: one barcode for the whole amount, after the blank line.
        if (ntCode.isEmpty()) {
            EscBarCode(o, kind, code, amount, checkNo, quantity);
        } else {
            const double taxable = amount - taxFree;
            o.line(QStringLiteral("   [應稅金額: ") + plainNumber(taxable) + u']');
            EscBarCode(o, kind, code, taxable, checkNo, quantity);
            o.line(QStringLiteral("   [免稅金額: ") + plainNumber(taxFree) + u']');
            EscBarCode(o, kind, ntCode, taxFree, checkNo, quantity);
        }
    } else {
        EscBarCode(o, kind, code, amount, checkNo, quantity);
    }
    o.line({});
}

BarcodeSent koruBillBarcodes(EscOut &o, const QString &kind, const QString &code, double amount,
                             const QString &checkNo, const QuantityLookup &quantity)
{
    // Any other customer variant returns Nothing, and no line is written.
    if (gShop.gvCustVariant != QLatin1String("KORU"))
        return {};
    const BarcodeValues values {code, amount, checkNo, gBase.gsToday, gShop.gsPOSID, {}};
    return sendBarcode(o, BarcodeComposer::koruDriverBill(), kind, values,
                       quantity ? quantity : QuantityLookup([&checkNo] { return billItemQuantity(checkNo); }),
                       QStringLiteral("frmTM88II_PrintCheckVSPDC"));
}

BarcodeSent koruHeadingBarcode(EscOut &o, const QString &kind, double amount)
{
    // Only kind CSB has a heading barcode; its values carry no code and no bill number, and no
    // quantity lookup is passed.
    if (kind != QLatin1String("CSB"))
        return {};
    const BarcodeValues values {{}, amount, {}, gBase.gsToday, gShop.gsPOSID, {}};
    return sendBarcode(o, BarcodeComposer::koruDriverHeading(), kind, values, {},
                       QStringLiteral("frmTM88II_PrintCheckVSPDC"));
}

} // namespace qv
