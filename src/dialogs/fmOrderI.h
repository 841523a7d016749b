#pragma once
// The order-items window: the item lines of one order or one bill, loaded by
// the caller, with a small header; the operator can mark lines (a set's main
// item together with the lines that belong to it).

#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ElasticPanel;
class FlexGrid;
class FlexGridView;

class fmOrderI : public QDialog {
    Q_OBJECT
public:
    static fmOrderI &instance();
    explicit fmOrderI(QWidget *parent = nullptr);

    // Completes the header (amount sum, line count, date) and shows the lines the
    // caller loaded, modally. True after the window was shown and closed.
    QVariant ShowForm(const QVariant &pvOrderPID, const QVariant &pvOPDate, bool pbByOCheck = false);

    // The item lines: one heading row and 20 columns.
    FlexGrid &fgOrder();
    QLineEdit *txtOrderPID() const { return m_txtOrderPID; }
    QLineEdit *txtCustTotal() const { return m_txtCustTotal; }
    QLineEdit *txtOrderAmt() const { return m_txtOrderAmt; }
    QLabel *lblTblName() const { return m_lblTblName; }
    QLabel *lblOrderTime() const { return m_lblOrderTime; }
    ElasticPanel *elaMsg() const { return m_elaMsg; }

    // A click on line r: marks or unmarks it, a set's main item ("S1") with its following lines.
    void fgOrder_Click(int r);

    static QString headerFormat();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ensureLoaded();
    void Form_Load();
    void InitForm();
    void cmdCancel_Click();
    void cmdExit_Click();

    FlexGridView *m_fgOrder;
    QLineEdit *m_txtOrderPID, *m_txtCustTotal, *m_txtOrderAmt;
    QLabel *m_Label2, *m_Label3, *m_lblTblName, *m_lblOrderTime, *m_lblStatus, *m_lblMode;
    QLabel *m_lblHead[3];
    QPushButton *m_cmdCancel, *m_cmdExit;
    ElasticPanel *m_elaMsg;
    bool m_loaded = false;
};

} // namespace qv
