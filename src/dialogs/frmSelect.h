#pragma once
// The general pick list: a list filled line by line or from records, with
// 存檔 (save as CSV), 確定, 取消 and an optional 全選 box.

#include <QDialog>
#include <QString>
#include <QVariant>

class QCheckBox;
class QPushButton;

namespace qv {

class FlexGrid;
class FlexGridView;
class Recordset;

class frmSelect : public QDialog {
    Q_OBJECT
public:
    // The shared instance; callers that use the window as a plain result
    // window make their own with new / on the stack.
    static frmSelect &instance();
    explicit frmSelect(QWidget *parent = nullptr);

    // Shows the list the grid holds. pvHead (a format string "a|b") replaces the
    // heads; without it columns 0 and 1 read "代碼" and "代碼說明". True when a row was accepted.
    bool PickList(const QVariant &pvHead = QVariant());
    // Appends one tab-separated line; the grid takes its number of pieces as columns.
    void AddLine(const QString &pvLine);
    // Loads the records (heads = field names) and shows them. False at once when the
    // row set is closed or empty; otherwise true when a row was accepted.
    bool PickRST(Recordset &pRST, const QVariant &pvHead = QVariant(), const QVariant &pvTitle = QVariant(),
                 bool pbSingleButton = false);
    // As PickRST, every data row marked when the window opens.
    bool PickRST_ALL(Recordset &pRST, const QVariant &pvHead = QVariant(), const QVariant &pvTitle = QVariant(),
                     bool pbSingleButton = false);
    // As PickRST, with the 全選 box offered (it stays offered while the window is loaded).
    bool PickRST2(Recordset &pRST, const QVariant &pvHead = QVariant(), const QVariant &pvTitle = QVariant(),
                  bool pbSingleButton = false);

    // The list; callers may fill it themselves and set caption, size and buttons.
    FlexGrid &fgCode();
    FlexGridView *fgCodeView() const { return m_fgCode; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    // Shows the window modally over whatever it holds (a plain result window).
    void showModal();

    QString PickCode;
    QString PickDscp;

    // The CSV file proposed by 存檔.
    static QString defaultSaveName() { return QStringLiteral("查詢明細") + QStringLiteral(".CSV"); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    enum class Mode { Plain, MarkAll, SelectAllBox };
    bool pickRecords(Recordset &pRST, const QVariant &pvHead, const QVariant &pvTitle, bool pbSingleButton, Mode mode,
                     const QString &procName);
    void ensureLoaded();
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void chkSelectAll_Click();
    void fgCode_DblClick();
    void fgCode_KeyDown(QKeyEvent *e);
    void acceptRow(const QString &procName);

    QWidget *m_vsElastic1;
    FlexGridView *m_fgCode;
    QPushButton *m_cmdSave, *m_cmdOK, *m_cmdCancel;
    QCheckBox *m_chkSelectAll;
    bool m_loaded = false;
    bool m_cancelled = false;
};

} // namespace qv
