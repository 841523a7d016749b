// The invoice bills of the receipt window on the page printer: each variant's
// call goes through the page bills' frame; the bill core's invoice emitter draws.
#include "frmTM88II.h"

#include "ReceiptKit.h"

#include "PageRun.h"
#include "bill/InvoiceBill.h"

namespace qv {

// The slot lambdas capture nothing and reach the window through instance() each time they run,
// passing on the BillCall fields the variant method takes.
void frmTM88II::fillInvoiceBillSlots(BillVariants &v)
{
    v.PrintCheckS1INV = [](const BillCall &c) {
        return instance().PrintCheckS1INV(c.printer, c.checkNo, c.preview, c.changeMsg, c.rePrintFlag);
    };
    v.PrintCheckS1INV_S = [](const BillCall &c) {
        return instance().PrintCheckS1INV_S(c.printer, c.checkNo, c.preview, c.changeMsg, c.rePrintFlag);
    };
}

QVariant frmTM88II::PrintCheckS1INV(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview,
                                    const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag)
{
    // Without ready settings no bill is drawn and the call returns false.
    if (!settingsReady())
        return false;
    return invoiceBill(invoiceBillINV(), pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::PrintCheckS1INV_S(const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                                      const QVariant &pvPreview, const QVariant &pvChangeMsg,
                                      const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    return invoiceBill(invoiceBillINV_S(), pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::PrintCheckS1_NF(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                    const QVariant &pvRePrintFlag)
{
    if (!settingsReady())
        return false;
    // This variant takes no preview argument; false goes in as the preview request.
    return invoiceBill(invoiceBillNF(), pvCPrinter, pvCheckNo, false, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::invoiceBill(const InvoiceBillVariant &v, const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                                const QVariant &pvPreview, const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag)
{
    // Failures are reported under "frmTM88II_" plus the variant name.
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_") + v.name, [this] { ShowPreview(); });
    run.keepSettings();
    try {
        const BillCall call {pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg,
                             pvRePrintFlag.isValid() ? pvRePrintFlag.toString() : QString()};
        // A preview is shown only when the variant allows one and the caller asked for it.
        return pageBill(run, call, v.preview && previewAsked(pvPreview), invoiceBillProfile(*this), v.keepsCheckAmt,
                        [this, &v](PageBillRun &r) {
                            drawInvoiceBill(vsp, v, r);
                            // The line width the layout ended with is kept in the window's field
                            // after drawing.
                            fvLineWidth = r.layout.lineWidth;
                        });
    } catch (const std::exception &e) {
        // fail reports the error and drops the half-drawn document; the caller gets false.
        run.fail(e);
        return false;
    }
}

} // namespace qv
