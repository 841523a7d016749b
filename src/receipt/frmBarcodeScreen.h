#pragma once
// The payment barcode screen: shows the payment barcodes of one bill before the
// bill prints; the cashier answers print or exit. One shared instance.

#include "platform/PrintDoc.h"

#include <QDialog>
#include <QVariant>

class QPushButton;
class QFrame;

namespace qv {

class PrintView;

class frmBarcodeScreen : public QDialog {
    Q_OBJECT
public:
    static frmBarcodeScreen &instance();

    // Draws the symbols of the setting's kind for the amount and bill number,
    // shows the window modally and returns the cashier's answer: True only
    // when the print button was pressed. A drawing error is reported and
    // gives False without showing the window.
    bool ShowBarcode(const QVariant &pvBarCodeFontSize, const QVariant &pvBarcode, const QVariant &pvCheckAmt,
                     const QVariant &pvCheckNo = QVariant());
    void cmdPrint_Click();
    void cmdExit_Click();

    bool fvPrintChosen = false;

    PrintDoc &vsp() { return m_vsp; }
    PrintView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    frmBarcodeScreen();
    void ensureLoaded();
    void Form_Load();

    PrintDoc m_vsp;
    QFrame *m_vsFrame = nullptr;
    QFrame *m_elaMin = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdExit = nullptr;
    PrintView *m_view = nullptr;
    bool m_loaded = false;
};

} // namespace qv
