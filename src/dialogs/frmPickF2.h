#pragma once
// A narrow two-column code picker at the bottom-right corner of the screen:
// a click on a row picks it; 取消 and Esc leave without a pick.

#include <QDialog>
#include <QString>
#include <QVariant>

class QPushButton;

namespace qv {

class FlexGrid;
class FlexGridView;
class Recordset;

class frmPickF2 : public QDialog {
    Q_OBJECT
public:
    static frmPickF2 &instance();
    explicit frmPickF2(QWidget *parent = nullptr);

    // Shows the list the caller put into fgCode; true when a row was picked
    // (PickCode, PickDscp: its columns 0 and 1).
    bool PickList(const QVariant &pvColHead1 = QVariant(), const QVariant &pvColHead2 = QVariant());
    // Loads the records first (an empty row set leaves the list as it was).
    bool PickRST(Recordset &pRST, const QVariant &pvColHead1 = QVariant(), const QVariant &pvColHead2 = QVariant());
    // Fills the list from a statement on the shared connection; a picked row's
    // columns 0 and 1 go into the text of ptxt1 and ptxt2 (any widget with a
    // "text" property). PickCode and PickDscp are not touched.
    bool ShowPick(const QString &pvSQL, QWidget *ptxt1, QWidget *ptxt2 = nullptr, const QVariant &pvLabel1 = QVariant(),
                  const QVariant &pvLabel2 = QVariant());
    // The pickers' loader, reported: true when at least one record was loaded.
    bool FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount = nullptr);

    FlexGrid &fgCode();

    QString PickCode;
    QString PickDscp;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void ensureLoaded();
    void Form_Load();
    bool showAndTake(const QString &procName);
    void fgCode_Click();
    void fgCode_KeyDown(QKeyEvent *e);
    void cmdCancel_Click();

    FlexGridView *m_fgCode;
    QPushButton *m_cmdCancel;
    bool m_loaded = false;
    bool m_cancelled = false;
};

} // namespace qv
