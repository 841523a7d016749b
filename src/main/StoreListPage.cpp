/*
 * Builds page 0 of the main window, the store list, and keeps it in step with the live-status
 * page's store grid. The list comes either from the head-office database through LoadData or from
 * a file through loadFromFile. Both rebuild fgIP and the live-status grid together and set
 * m_listRead to whether the whole list was read. In file mode, showFileButtons makes the add,
 * delete and save buttons visible and the grid editable, and cmdSave_Click writes the file and
 * then rereads it into the live-status grid. The connection, password and settings buttons call
 * into the form.
 */
#include "StoreListPage.h"

#include "LiveStatusPage.h"
#include "OperatorPages.h"
#include "StoreListSource.h"
#include "bmQV71SQ.h"
#include "dialogs/frmMsg.h"
#include "fmQV71SQ.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basQVSQ.h"
#include "platform/ProgramInfo.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

StoreListPage::StoreListPage(fmQV71SQ &form) : MainPageGroup(form) {}

QFrame *StoreListPage::lamp(QWidget *parent, const QString &name, const QColor &color)
{
    // A 22-pixel frame with an 11-pixel radius draws a filled circle in the given colour. The
    // style sheet is scoped by object name, so it does not reach other frames. Lamps start hidden
    // until showLamp picks one.
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFixedSize(22, 22);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid #404040; border-radius: 11px; }")
                         .arg(name, color.name()));
    f->hide();
    return f;
}

QWidget *StoreListPage::buildPage(int)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_0"));
    auto *lay = new QHBoxLayout(page);

    fgIP = grid(page, QStringLiteral("fgIP"));
    resetStoreGrid(fgIP->grid());
    // Whole rows are selected, since the click handler and the all-store query read only the
    // current row.
    fgIP->grid().setSelectionMode(FlexGrid::SelectionByRow);
    // In file mode the list is edited in place: typing into a cell starts editing it.
    fgIP->setEditTriggers(fgIP->editTriggers() | QAbstractItemView::AnyKeyPressed);
    lay->addWidget(fgIP, 3);
    // A click copies the current row's IP into txtHostIP.
    connect(fgIP, &FlexGridView::cellClicked, this, [this] { fgIP_Click(); });
    connect(fgIP, &FlexGridView::keyDown, this, [this](QKeyEvent *e) {
        // Return and Enter are turned into key code 13 and consumed. Any other key passes on, so
        // in file mode it can start editing a cell.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            fgIP_KeyPress(13);
            e->accept();
        }
    });

    auto *side = new QVBoxLayout;
    lay->addLayout(side, 2);

    auto *conn = new QGroupBox(QStringLiteral("分店連線"), page);
    auto *cl = new QGridLayout(conn);
    cmdConnect = button(conn, QStringLiteral("cmdConnect"), QStringLiteral("連線"));
    cmdClose = button(conn, QStringLiteral("cmdClose"), QStringLiteral("斷線"));
    shpGo = lamp(conn, QStringLiteral("shpGo"), QColor(0, 200, 0));
    shpWait = lamp(conn, QStringLiteral("shpWait"), QColor(255, 210, 0));
    shpError = lamp(conn, QStringLiteral("shpError"), QColor(220, 0, 0));
    auto *lamps = new QHBoxLayout;
    lamps->addWidget(shpGo);
    lamps->addWidget(shpWait);
    lamps->addWidget(shpError);
    lamps->addStretch();
    cl->addWidget(cmdConnect, 0, 0);
    cl->addWidget(cmdClose, 0, 1);
    cl->addLayout(lamps, 0, 2);
    cl->addWidget(label(conn, QStringLiteral("lblOpDate"), QStringLiteral("查詢日期")), 1, 0);
    txtOpDate = textBox(conn, QStringLiteral("txtOpDate"));
    // The event filter turns a double-click on the date box into a call to the form's
    // txtOpDate_DblClick.
    txtOpDate->installEventFilter(this);
    cl->addWidget(txtOpDate, 1, 1, 1, 2);
    cl->addWidget(label(conn, QStringLiteral("lblHostIP"), QStringLiteral("IP")), 2, 0);
    txtHostIP = textBox(conn, QStringLiteral("txtHostIP"), QStringLiteral("192.168.0.1"));
    cl->addWidget(txtHostIP, 2, 1, 1, 2);
    side->addWidget(conn);
    // The connect and disconnect buttons are handled by the form, which is also the context object
    // of these connections.
    connect(cmdConnect, &QPushButton::clicked, &form(), [this] { form().cmdConnect_Click(); });
    connect(cmdClose, &QPushButton::clicked, &form(), [this] { form().cmdClose_Click(); });

    auto *remote = new QGroupBox(QStringLiteral("遠端監控"), page);
    auto *rl = new QGridLayout(remote);
    rl->addWidget(label(remote, QStringLiteral("lblVNCPort"), QStringLiteral("Port")), 0, 0);
    txtVNC_Port = textBox(remote, QStringLiteral("txtVNC_Port"));
    rl->addWidget(txtVNC_Port, 0, 1);
    cmdVNC = button(remote, QStringLiteral("cmdVNC"), QStringLiteral("遠端監控"));
    cmdECHO = button(remote, QStringLiteral("cmdECHO"), QStringLiteral("Ping"));
    rl->addWidget(cmdVNC, 1, 0);
    rl->addWidget(cmdECHO, 1, 1);
    chkInputVNCPwd = check(remote, QStringLiteral("chkInputVNCPwd"), QStringLiteral("遠端監控時詢問密碼"));
    rl->addWidget(chkInputVNCPwd, 2, 0, 1, 2);
    side->addWidget(remote);

    auto *list = new QGroupBox(QStringLiteral("分店資料"), page);
    auto *ll = new QHBoxLayout(list);
    cmdAddStore = button(list, QStringLiteral("cmdAddStore"), QStringLiteral("新增分店"));
    cmdDelStore = button(list, QStringLiteral("cmdDelStore"), QStringLiteral("刪除分店"));
    cmdSave = button(list, QStringLiteral("cmdSave"), QStringLiteral("存檔"));
    ll->addWidget(cmdAddStore);
    ll->addWidget(cmdDelStore);
    ll->addWidget(cmdSave);
    side->addWidget(list);
    connect(cmdAddStore, &QPushButton::clicked, this, &StoreListPage::cmdAddStore_Click);
    connect(cmdDelStore, &QPushButton::clicked, this, &StoreListPage::cmdDelStore_Click);
    connect(cmdSave, &QPushButton::clicked, this, &StoreListPage::cmdSave_Click);

    cmdSet = button(page, QStringLiteral("cmdSet"), QStringLiteral("管理設定"));
    side->addWidget(cmdSet);
    connect(cmdSet, &QPushButton::clicked, &form(), [this] { form().cmdSet_Click(); });
    cmdSetPWD = button(page, QStringLiteral("cmdSetPWD"), QStringLiteral("變更連線密碼"));
    side->addWidget(cmdSetPWD);
    connect(cmdSetPWD, &QPushButton::clicked, &form(), [this] { form().operators().cmdSetPWD_Click(); });
    side->addStretch();
    return page;
}

void StoreListPage::resetStoreGrid(FlexGrid &g)
{
    // One header row, six columns and no fixed columns; the loaders append the data rows.
    g.setRows(1);
    g.setCols(6);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setFormatString(storeListHeader());
}

void StoreListPage::showFileButtons(bool show)
{
    cmdAddStore->setVisible(show);
    cmdDelStore->setVisible(show);
    cmdSave->setVisible(show);
    // The file is the operator's to edit; the head-office table is not.
    fgIP->grid().setEditable(show);
}

void StoreListPage::showLamp(Lamp l)
{
    // Only the lamp matching l is shown; the other two are hidden in the same call.
    shpGo->setVisible(l == Lamp::Go);
    shpWait->setVisible(l == Lamp::Wait);
    shpError->setVisible(l == Lamp::Error);
}

void StoreListPage::LoadData()
{
    FlexGrid &ip = fgIP->grid();
    FlexGrid &store = form().liveStatus().fgStore->grid();
    // Cleared first, so it ends true only if the query reads to the end without an exception.
    m_listRead = false;
    try {
        resetStoreGrid(ip);
        // Both grids are reset, so after a failure neither one keeps the old list.
        resetStoreGrid(store);
        const StoreListDbSettings s = StoreListDbSettings::fromIni(gBase.gsIniFile);
        Database cn;
        // Without a database connection, the program shows a message and ends through
        // EndProgram(0).
        if (!ConnectADO(s.connectionString(), cn)) {
            frmMsg::instance().SHOWMSG(QStringLiteral("連線失敗. 請檢查INI檔設定..") + QStringLiteral("\r\n"));
            EndProgram(0);
            return;
        }
        Recordset rs = cn.query(storeListSql());
        while (!rs.eof()) {
            // Only the first three fields are copied, into columns 0 to 2 of both grids, row for
            // row.
            const QStringList row{rs.text(0), rs.text(1), rs.text(2)};
            ip.appendRow(row);
            store.appendRow(row);
            rs.moveNext();
        }
        m_listRead = true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV71SQ_LoadData"), e);
    }
}

void StoreListPage::loadFromFile()
{
    const FlexGrid &ip = fgIP->grid();
    FlexGrid &store = form().liveStatus().fgStore->grid();
    // The file is read once, so a missing file or a bad line is reported once;
    // the live-status grid takes the rows as read (a failed read: no store).
    m_listRead = false;
    // On a failed read, the live-status grid is reset to its header, so it shows no store.
    if (!LoadStoreList(fgIP->grid(), ProgramInfo::folder())) {
        resetStoreGrid(store);
        return;
    }
    // A line that is not Big5 carries a replacement mark in place of its name.
    m_listRead = true;
    // m_listRead ends false when the name in column 0 of any data row holds a replacement
    // character. The header row is skipped.
    for (int r = ip.fixedRows(); r < ip.rows(); ++r)
        m_listRead = m_listRead && !ip.textMatrix(r, 0).contains(QChar::ReplacementCharacter);
    // Redraw is switched off during the rebuild and then restored to its earlier value, not forced
    // on.
    const bool redraw = store.redraw();
    store.setRedraw(false);
    store.setRows(0);
    // Every row is copied, the header included, as one line joined with the target's separator.
    // The fixed-row count is set afterwards, which makes the copied header the header again.
    for (int r = 0; r < ip.rows(); ++r)
        store.addItem(ip.rowText(r, store.colSeparator()));
    store.setFixedRows(ip.fixedRows());
    store.setRedraw(redraw);
}

void StoreListPage::cmdAddStore_Click()
{
    try {
        FlexGrid &g = fgIP->grid();
        g.setRows(g.rows() + 1);
        const int r = g.rows() - 1;
        // The new row at the end gets a password from newStorePassword in column 2. It then takes
        // focus at column 0 so the name can be typed.
        g.setTextMatrix(r, 2, newStorePassword(gBase.gsIniFile));
        fgIP->setFocus();
        g.setCurrent(r, 0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_cmdAddStore_Click"), e);
    }
}

void StoreListPage::cmdDelStore_Click()
{
    try {
        FlexGrid &g = fgIP->grid();
        const int r = g.row();
        // The header row and an out-of-range current row are left alone.
        if (r >= g.fixedRows() && r < g.rows())
            g.removeItem(r);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_cmdDelStore_Click"), e);
    }
}

void StoreListPage::cmdSave_Click()
{
    try {
        // Written to a new file and renamed: a failed save leaves ip.txt as it was.
        SaveStoreList(fgIP->grid(), ProgramInfo::folder());
        // After saving, the live-status grid is read back from the file, and m_listRead follows
        // that read.
        m_listRead = LoadStoreList(form().liveStatus().fgStore->grid(), ProgramInfo::folder());
        form().liveStatus().showStoreNames();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_cmdSave_Click"), e);
    }
}

void StoreListPage::fgIP_Click()
{
    try {
        const FlexGrid &g = fgIP->grid();
        const int r = g.row();
        // Clicks on the header are ignored. Column 1 is taken as the host IP.
        if (r >= g.fixedRows() && r < g.rows())
            txtHostIP->setText(g.textMatrix(r, 1));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQVSQ_fgIP_Click"), e);
    }
}

void StoreListPage::fgIP_KeyPress(int keyAscii)
{
    // Only code 13 moves the focus, and the keyDown handler sends nothing else.
    if (keyAscii == 13)
        KeyMoveFocus(vbKeyReturn, fgIP);
}

bool StoreListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtOpDate && event->type() == QEvent::MouseButtonDblClick) {
        form().txtOpDate_DblClick();
        // Returning true consumes the double-click, so the text box does not also handle it.
        return true;
    }
    return MainPageGroup::eventFilter(watched, event);
}

} // namespace qv
