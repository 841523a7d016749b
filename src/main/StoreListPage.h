#pragma once
// Page 0 (設定): the store list fgIP with its editing buttons, connect and
// disconnect, the three lamps of the store link, the business date, the
// remote-control and ping controls and the administrator buttons.

#include "MainPageGroup.h"

class QFrame;
class QGroupBox;

namespace qv {

class StoreListPage : public MainPageGroup {
    Q_OBJECT
public:
    explicit StoreListPage(fmQV71SQ &form);

    QList<int> pages() const override { return {0}; }
    QWidget *buildPage(int page) override;

    // Store list sources. Both leave fgIP and fgStore with the store rows.
    void LoadData();           // head-office table `store`
    void loadFromFile();       // ip.txt of the program folder
    // Whether the last load read the whole list (no failure, no line that is
    // not Big5): only then does a store missing from it count as taken out.
    bool listRead() const { return m_listRead; }
    // Store-list buttons shown in file mode only.
    void showFileButtons(bool show);

    void cmdAddStore_Click();
    void cmdDelStore_Click();
    void cmdSave_Click();
    void fgIP_Click();
    void fgIP_KeyPress(int keyAscii);

    // Lamps: exactly one of the three shown.
    enum class Lamp { Go, Wait, Error };
    void showLamp(Lamp lamp);

    FlexGridView *fgIP = nullptr;
    QPushButton *cmdConnect = nullptr, *cmdClose = nullptr;
    QPushButton *cmdAddStore = nullptr, *cmdDelStore = nullptr, *cmdSave = nullptr;
    QPushButton *cmdSet = nullptr, *cmdSetPWD = nullptr, *cmdVNC = nullptr, *cmdECHO = nullptr;
    QFrame *shpGo = nullptr, *shpWait = nullptr, *shpError = nullptr;
    QLineEdit *txtOpDate = nullptr, *txtHostIP = nullptr, *txtVNC_Port = nullptr;
    QCheckBox *chkInputVNCPwd = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetStoreGrid(FlexGrid &g);
    bool m_listRead = false;
    static QFrame *lamp(QWidget *parent, const QString &name, const QColor &color);
};

} // namespace qv
