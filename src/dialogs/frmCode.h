#pragma once
// A code picker without buttons: the picked code and description go straight
// into one or two text boxes of the calling window.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace qv {

class FlexGrid;
class FlexGridView;

class frmCode : public QDialog {
    Q_OBJECT
public:
    static frmCode &instance();
    explicit frmCode(QWidget *parent = nullptr);

    // Fills the list from a statement on the shared connection. False (nothing
    // shown) when it gives no record; true once the list was shown, picked or not.
    bool ShowPick(const QString &pvSQL, QWidget *ptxt1, QWidget *ptxt2 = nullptr, const QVariant &pvLabel1 = QVariant(),
                  const QVariant &pvLabel2 = QVariant());
    bool FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount = nullptr);

    FlexGrid &fgCode();

    // The picked code; emptied by every ShowPick.
    QString fvCode;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void ensureLoaded();
    void Form_Load();
    void pick(const QString &procName);
    void fgCode_KeyDown(QKeyEvent *e);

    FlexGridView *m_fgCode;
    QPointer<QWidget> m_txt1, m_txt2;
    QString m_sql;
    bool m_loaded = false;
};

} // namespace qv
