#pragma once
// The timed message window: shows a text for a few seconds and closes itself,
// or at once on a key press or a click. SHOWMSG waits until it has gone,
// ShowGo returns at once and keeps the window above all others.

#include <QDialog>
#include <QPointer>
#include <QVariant>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

namespace qv {

class frmMsg : public QDialog {
    Q_OBJECT
public:
    // The shared instance, loaded on first use; closing unloads it and the
    // next use loads it afresh.
    static frmMsg &instance();
    static bool isLoaded();

    // pvSeconds: display time in whole seconds (default 3); one that is no
    // 16-bit whole number is reported and the window is not shown.
    void SHOWMSG(const QString &pvMsg, const QVariant &pvSeconds = QVariant());
    void ShowGo(const QString &pvMsg, const QVariant &pvSeconds = QVariant());

    int fiSeconds() const { return m_fiSeconds; }
    int fiTicks() const { return m_fiTicks; }

    // Tests shorten the tick (1000 ms); 0 restores it.
    static void setTickInterval(int ms);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMsg();
    ~frmMsg() override;
    void Form_Load();
    void Timer1_Timer();
    void startCount(const QVariant &pvSeconds);
    void unload();

    QFrame *m_Frame1;
    QLabel *m_lblCustName, *m_lblMsg, *m_imgLogo;
    QPlainTextEdit *m_txtMsg;
    QTimer *m_Timer1;
    int m_fiSeconds = 3;
    int m_fiTicks = 0;
    bool m_unloading = false;
};

// The display time as a 16-bit whole number, rounded half to even; throws
// AppError (type mismatch, overflow) when it is none. Missing gives 3.
int msgSeconds(const QVariant &pvSeconds);

} // namespace qv
