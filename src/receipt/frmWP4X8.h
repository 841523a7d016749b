#pragma once
// The 4 x 8 inch slip window: a component used through its public methods.
// The first use loads it (page set-up, settings); it is shown only while a
// previewed document waits for the operator to close it, and its work values
// stay from one call to the next.

#include "TM88Settings.h"
#include "platform/PrintDoc.h"

#include <QVariant>
#include <QWidget>

class QEventLoop;
class QFrame;

namespace qv {

template <class W>
class LoadedWindow;

class ElasticPanel;
class PrintView;
struct Frame4x8;

class frmWP4X8 : public QWidget {
    Q_OBJECT
public:
    // The loaded window (loaded by this call when it is not).
    static frmWP4X8 &instance();
    static bool isLoaded();
    // Drops the window with its work values (tests).
    static void unload();

    // Controls.
    PrintDoc vsp;
    QFrame *elaMain = nullptr; // holds the print control
    QFrame *elaSBar = nullptr; // status bar holding elaMsg
    ElasticPanel *elaMsg = nullptr;

    // Work values.
    QString fvPrintCheckSkip;
    int fvLeftX = 0, fvTopY = 0, fvBoxWidth = 0, fvBoxHeight = 0;
    QString fvTicketNo;
    QString fvOrderTimeHM;
    QString fvCheckNo, fvBillTime, fvTblName;
    double fvCustTotal = 0, fvCheckAmt = 0;

    // Takes a bill number and does nothing.
    QVariant CheckPrn(const QVariant &pvCheckNo);
    QVariant PrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                        const QVariant &pvCopy = QVariant());
    QVariant PrintCheck(const QVariant &pvCPrinter, const QVariant &pvCheckNo, const QVariant &pvPreview);

    // Shows the window modally over its previewed document until it is closed.
    void ShowPreview();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    friend class LoadedWindow<frmWP4X8>;
    frmWP4X8();
    void Form_Load();
    Frame4x8 frame() const;
    // The printer by its exact name, on the 4 x 8 form.
    void useForm();
    // fvPrintCheckSkip from the parameters ("N" when not set); false when it
    // cannot be read (said once).
    bool readSettings();

    PrintView *m_view = nullptr;
    QEventLoop *m_closeLoop = nullptr;
    SettingsRead m_settings;
};

} // namespace qv
