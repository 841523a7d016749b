#pragma once
// The general message and confirmation box: a message, an optional list under
// it, and one, two or three buttons whose captions the caller chooses.

#include "DialogKit.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;
class FlexGridView;
class Recordset;

class frmSure : public QDialog {
    Q_OBJECT
public:
    static frmSure &instance();

    // How the window was left. Closed: by its close box, by the end of the
    // program (a signal), or not shown at all; no button answered it, so a
    // caller whose either answer writes something does nothing.
    enum class Answer { OK, Option, Cancel, Closed };

    // Shows the message modally. pvReturn "N" (any case) shows OK alone; pRST, when given,
    // becomes the list (one row per field, one column per record). True when OK or the
    // option button closed the window (BUTTONOPTION tells which); false for Cancel, the
    // close box, or a failure before the window was shown.
    bool SHOWMSG(const QString &pvMsg, const QString &pvTitle = QStringLiteral("訊息視窗"),
                 const QString &pvReturn = QStringLiteral("Y"), Recordset *pRST = nullptr,
                 const QString &pvButtonOKTitle = QStringLiteral("確定"),
                 const QString &pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
                 const QString &pvButtonOptionTitle = QString());
    // SHOWMSG's question with its three outcomes kept apart.
    Answer ASK(const QString &pvMsg, const QString &pvTitle = QStringLiteral("訊息視窗"),
               const QString &pvReturn = QStringLiteral("Y"), Recordset *pRST = nullptr,
               const QString &pvButtonOKTitle = QStringLiteral("確定"),
               const QString &pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
               const QString &pvButtonOptionTitle = QString());
    void SetList(int pvFixedCols, int pvFixedRows, double pvFontSize);
    // Appends one tab-separated line to the list; the list takes its number of pieces as columns.
    void AddLine(const QString &pvLine);
    // Loads the records from the current one to the end, transposed. Always false.
    bool PickRST(Recordset *pRST);
    void ClearMsgFrom();

    // The list grid; callers empty it (setRows(0)) before building a new list.
    FlexGrid &fgList();

    bool BUTTONOPTION = false;
    QVariant fvFormSize;

    // Window heights in twips, outer (title bar included) as the layout rules count them.
    static constexpr int kFullHeight = 5910;
    static constexpr int kShortHeight = 4200;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    friend frmSure &dlg::sharedInstance<frmSure>();
    frmSure();
    void ensureLoaded();
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdOption_Click();
    void applyGeometry();

    QWidget *m_elaSure, *m_vsElastic2, *m_ela1, *m_elaList;
    QLabel *m_elaMsg;
    QPushButton *m_cmdOK, *m_cmdCancel, *m_cmdOption;
    FlexGridView *m_fgList;
    bool m_loaded = false;
    Answer m_answer = Answer::Closed;
    // Layout state in twips; it carries over from one use to the next.
    int m_outerHeight = kFullHeight;
    int m_okX = 0, m_cancelX = 0, m_optionX = 90;
};

} // namespace qv
