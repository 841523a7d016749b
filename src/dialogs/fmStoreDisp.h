#pragma once
// Zone and store selection: pick one zone of the chain, or mark any number of
// stores in a list the caller filled (or in the zone/store tree, filtered by
// the operator's store rights).

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

namespace qv {

class FlexGrid;
class FlexGridView;

class fmStoreDisp : public QDialog {
    Q_OBJECT
public:
    static fmStoreDisp &instance();
    explicit fmStoreDisp(QWidget *parent = nullptr);

    // Lists the zones of table store (never "XXX"), each once, ascending. True when a
    // zone was picked and confirmed: pvZone and ZoneNo hold it. The window is unloaded.
    bool SelectZone(QString &pvZone);
    // Shows the list the caller filled (not cleared, not reloaded). True when OK closed
    // it with at least one row marked; the marks stay on the rows for the caller.
    bool SelectStore();
    // Shows the zones with the stores this operator may see (StoreRight) and lets the
    // operator mark stores; as SelectStore. No rights table, or a failing rights lookup:
    // no store is listed and the message says why.
    bool SelectStoreTree();

    FlexGrid &fgList();
    // A click on the current row: takes its columns 0 and 1 and toggles its mark.
    void fgList_Click();

    // Columns 0 and 1 of the row last clicked or confirmed.
    QString ZoneNo;
    QString StoreID;

    // The rows marked now (data rows only).
    QList<int> markedRows() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ensureLoaded();
    void unload();
    void StoreDisp();
    bool DBTableExists();
    bool showAndConfirm();
    void chkSelectStoreAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    FlexGridView *m_fgList;
    QCheckBox *m_chkSelectStoreAll;
    QPushButton *m_cmdOK, *m_cmdCancel;
    QWidget *m_elaPage, *m_elaSBar;
    bool m_loaded = false;
    bool m_rightsTable = false;
    bool m_confirmed = false;
};

} // namespace qv
