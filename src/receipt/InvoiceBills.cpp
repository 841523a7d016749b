// The invoice bills of the receipt window on the page printer: the call, the
// printer, the bill data and the end; the bill core's invoice emitter draws.
#include "frmTM88II.h"
#include "PageTickets.h"

#include "PageRun.h"
#include "bill/InvoiceBill.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"

#include <QCoreApplication>
#include <QLabel>

namespace qv {

namespace {

bool previewAsked(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return v.isValid() && v.toInt() == -1;
}

} // namespace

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
    return invoiceBill(invoiceBillINV(), pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::PrintCheckS1INV_S(const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                                      const QVariant &pvPreview, const QVariant &pvChangeMsg,
                                      const QVariant &pvRePrintFlag)
{
    return invoiceBill(invoiceBillINV_S(), pvCPrinter, pvCheckNo, pvPreview, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::PrintCheckS1_NF(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvChangeMsg,
                                    const QVariant &pvRePrintFlag)
{
    return invoiceBill(invoiceBillNF(), pvCPrinter, pvCheckNo, false, pvChangeMsg, pvRePrintFlag);
}

QVariant frmTM88II::invoiceBill(const InvoiceBillVariant &v, const QVariant &pvCPrinter, const QVariant &pvCheckNo,
                                const QVariant &pvPreview, const QVariant &pvChangeMsg, const QVariant &pvRePrintFlag)
{
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_") + v.name, [this] { ShowPreview(); });
    run.keepSettings();
    try {
        const QString printer = pvCPrinter.toString();
        if (!printerInstalled(*this, printer))
            return false;
        vsp.setDevice(printer);
        const QString rePrintFlag = pvRePrintFlag.isValid() ? pvRePrintFlag.toString() : QString();
        vsp.setPreview(v.preview && previewAsked(pvPreview));

        const QString checkNo = pvCheckNo.toString();
        const double checkAmt = fvBill.fvCheckAmt;
        BillData d;
        const bool found = loadBill(invoiceBillProfile(*this), checkNo, d, fvBill);
        if (!v.keepsCheckAmt)
            fvBill.fvCheckAmt = checkAmt;
        if (!found)
            return false;

        run.hold();
        vsp.startDoc();
        InvoiceBillRun r {v,
                          *this,
                          InvoiceBillLayout {int(fvTMXLT), fvTopY, fvLineWidth},
                          fvBill,
                          d,
                          checkNo,
                          rePrintFlag,
                          pvChangeMsg.isValid() ? std::optional<QString>(pvChangeMsg.toString()) : std::nullopt,
                          imgLogo->pixmap().toImage(),
                          Clock::now()};
        drawInvoiceBill(vsp, r);
        fvLineWidth = r.layout.lineWidth;
        vsp.endDoc();
        vsp.setTableBorder(4);
        run.output(elaMsg, QStringLiteral("結帳單印表完成.."));
        QCoreApplication::processEvents();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

} // namespace qv
