#pragma once
// The all-store product query's result table, full screen, with a CSV save.
// The caller fills fgList (heads and cells) and calls ShowForm.

#include <QDialog>
#include <QString>

class QPushButton;

namespace qv {

class ElasticPanel;
class FlexGrid;
class FlexGridView;

class fmQryProdNow : public QDialog {
    Q_OBJECT
public:
    static fmQryProdNow &instance();
    explicit fmQryProdNow(QWidget *parent = nullptr);

    // Maximised, columns fitted, modal; returns when the window is hidden.
    void ShowForm();

    FlexGrid &fgList();
    ElasticPanel *elaMsg() const { return m_elaMsg; }

    // The name 轉出csv proposes: "分店產銷查詢_" + today as YYYYMMDD + ".CSV".
    static QString proposedFileName();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void cmdSaveCSV_Click();
    void cmdCancel_Click();

    QWidget *m_elaPage, *m_elaSBar;
    FlexGridView *m_fgList;
    ElasticPanel *m_elaMsg;
    QPushButton *m_cmdSaveCSV, *m_cmdCancel;
};

} // namespace qv
