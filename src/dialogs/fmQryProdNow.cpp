/*
 * Shows a result table that the caller fills through fgList() and then opens with ShowForm:
 * maximised, columns fitted to their contents, and modal. 轉出csv writes the table as a
 * comma-separated file under a name proposed from today's date. 離開 hides the window, which ends
 * exec. Esc is swallowed, so it never closes the window.
 */
#include "fmQryProdNow.h"

#include "DialogKit.h"
#include "core/basBaseForms.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

fmQryProdNow &fmQryProdNow::instance() { return dlg::sharedInstance<fmQryProdNow>(); }

fmQryProdNow::fmQryProdNow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmQryProdNow"));
    setWindowTitle(QStringLiteral("即時庫存查詢"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(dlg::font(QStringLiteral("細明體"), 11.25));
    // dlg::px converts these layout units into pixels.
    resize(dlg::px(10680), dlg::px(8220));

    m_elaPage = new QWidget(this);
    m_elaPage->setObjectName(QStringLiteral("elaPage"));
    m_fgList = new FlexGridView(nullptr, m_elaPage);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    FlexGrid &g = m_fgList->grid();
    g.setName(QStringLiteral("fgList"));
    g.setFont(dlg::font(QStringLiteral("新細明體"), 11.25));
    g.setBackColor(QColor(192, 255, 192));
    // A starting size only. The caller sets the real rows and columns before ShowForm.
    g.setRows(10);
    g.setCols(10);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setRowHeightMin(360);
    g.setSelectionMode(FlexGrid::SelectionByRow);
    g.setHighlight(FlexGrid::HighlightNever);   // a result table: no row stands out
    // Clicking a heading sorts the rows, so the row order at save time may differ from the order
    // the caller filled.
    g.setHeaderClickSort(true);
    m_fgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *pv = new QVBoxLayout(m_elaPage);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(m_fgList);

    m_elaSBar = new QWidget(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaSBar->setFixedHeight(dlg::px(555));
    m_elaMsg = new ElasticPanel(m_elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_cmdSaveCSV = new QPushButton(QStringLiteral("轉出csv"), m_elaSBar);
    m_cmdSaveCSV->setObjectName(QStringLiteral("cmdSaveCSV"));
    m_cmdSaveCSV->setFixedSize(dlg::px(1110), dlg::px(465));
    m_cmdCancel = new QPushButton(QStringLiteral("離開"), m_elaSBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setFixedSize(dlg::px(1245), dlg::px(465));
    for (auto *b : {m_cmdSaveCSV, m_cmdCancel})
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
    auto *sb = new QHBoxLayout(m_elaSBar);
    sb->setContentsMargins(2, 2, 2, 2);
    sb->addWidget(m_elaMsg, 1);
    sb->addWidget(m_cmdSaveCSV);
    sb->addWidget(m_cmdCancel);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_elaPage, 1);
    v->addWidget(m_elaSBar);

    connect(m_cmdSaveCSV, &QPushButton::clicked, this, &fmQryProdNow::cmdSaveCSV_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &fmQryProdNow::cmdCancel_Click);
}

FlexGrid &fmQryProdNow::fgList() { return m_fgList->grid(); }

QString fmQryProdNow::proposedFileName()
{
    return QStringLiteral("分店產銷查詢_") + Clock::now().date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".CSV");
}

// The window is maximised again on every call. When fitting the columns throws, the error is shown
// and the window is not opened.
void fmQryProdNow::ShowForm()
{
    try {
        setWindowState(windowState() | Qt::WindowMaximized);
        FlexGrid &g = m_fgList->grid();
        if (g.cols() > 0)
            g.autoSize(0, g.cols() - 1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("ShowForm"), e);
        return;
    }
    exec();
}

// Proposes the file in the program folder. A save that fails, for example on characters Big5
// cannot hold, raises AppError. Its flag tells whether any characters were refused, and ShowError
// reports it.
void fmQryProdNow::cmdSaveCSV_Click()
{
    try {
        const QString proposal = proposedFileName();
        const QString file = Prompt::saveFileName(QStringLiteral("轉出csv"), ProgramInfo::folder() + QLatin1Char('/') + proposal,
                                                  QStringLiteral("csv檔案 (*.csv);;All Files (*)"));
        // A cancelled dialog gives nothing back (or, as some dialogs do, the bare proposal).
        if (file.isEmpty() || file == proposal)
            return;
        QString error;
        QList<Big5Miss> refused;
        if (!m_fgList->grid().saveGrid(file, QLatin1Char(','), false, &error, {}, &refused))
            throw AppError(errFileIO, error, !refused.isEmpty());
        // Only a successful save reaches this message.
        DispElaMsg(m_elaMsg, QStringLiteral("存入:") + file + QStringLiteral(" - EXCEL資料檔"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQryProdNow_cmdSaveCSV_Click"), e);
    }
}

void fmQryProdNow::cmdCancel_Click() { hide(); }

void fmQryProdNow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();   // only 離開 or the close box leave the window
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qv
