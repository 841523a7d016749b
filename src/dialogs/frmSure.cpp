/*
 * Shared confirmation window: a message, an optional list and up to three buttons (OK, Cancel and
 * an option). ASK loads the window if needed, fills the message and, from a record set, the list.
 * It then chooses which buttons show and where, sets the height and runs exec(). Each button slot
 * stores its Answer and hides; any other way out leaves Answer::Closed. The layout lives in
 * m_outerHeight and the three button x positions, and applyGeometry must run after they or the
 * list's visibility change.
 */
#include "frmSure.h"

#include "platform/ProgramEnd.h"

#include "DialogKit.h"
#include "core/basBaseForms.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "platform/Database.h"
#include "platform/FlexGridView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qv {
namespace {

constexpr int kWidth = 6195;
// Title bar allowance: 5910 − 5400 = 510.
constexpr int kTitleBar = 5910 - 5400;   // outer height minus client height
constexpr int kStripHeight = 795;
constexpr int kListWidth = 6015, kListHeight = 1590;
constexpr int kOKWidth = 1440, kCancelWidth = 1380, kOptionWidth = 960, kButtonHeight = 615;
constexpr int kButtonTop = 90, kOptionTop = 105;

} // namespace

frmSure &frmSure::instance() { return dlg::sharedInstance<frmSure>(); }

frmSure::frmSure()
{
    setObjectName(QStringLiteral("frmSure"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    m_vsElastic2 = new QWidget(this);
    m_vsElastic2->setObjectName(QStringLiteral("vsElastic2"));
    m_ela1 = new QWidget(m_vsElastic2);
    m_ela1->setObjectName(QStringLiteral("ela1"));
    m_elaMsg = new QLabel(m_ela1);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setAlignment(Qt::AlignCenter);
    m_elaMsg->setWordWrap(true);
    m_elaMsg->setTextFormat(Qt::PlainText);
    m_elaMsg->setFont(dlg::font(QStringLiteral("Times New Roman"), 15.75, true));
    m_elaList = new QWidget(m_vsElastic2);
    m_elaList->setObjectName(QStringLiteral("elaList"));
    m_fgList = new FlexGridView(nullptr, m_elaList);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->grid().setName(QStringLiteral("fgList"));
    m_fgList->grid().setFont(dlg::font(QStringLiteral("新細明體"), 12));
    m_fgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgList->horizontalHeader()->setStretchLastSection(true);

    m_elaSure = new QWidget(this);
    m_elaSure->setObjectName(QStringLiteral("elaSure"));
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, m_elaSure);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(dlg::font(QStringLiteral("新細明體"), 14.25, true));
        // No default or cancel button: Enter and Space press the focused button only.
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
        return b;
    };
    m_cmdOption = button("cmdOption", QStringLiteral("選項"));
    m_cmdOK = button("cmdOK", QStringLiteral("確定"));
    m_cmdCancel = button("cmdCancel", QStringLiteral("取消"));
    m_cmdOption->hide();
    setTabOrder(m_cmdOK, m_cmdCancel);
    setTabOrder(m_cmdCancel, m_cmdOption);
    setTabOrder(m_cmdOption, m_fgList);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmSure::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSure::cmdCancel_Click);
    connect(m_cmdOption, &QPushButton::clicked, this, &frmSure::cmdOption_Click);
}

void frmSure::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void frmSure::Form_Load()
{
    m_loaded = true;
    try {
        // A fresh load stands everything where the design put it.
        m_outerHeight = kFullHeight;
        // Default OK/Cancel spacing: (6195 − 1440 − 1380) / 3 = 1125. OK starts at 1125 and Cancel
        // at 2 × 1125 + 1440 = 3690, ending 1125 from the right edge.
        m_okX = (kWidth - kOKWidth - kCancelWidth) / 3;
        m_cancelX = 2 * m_okX + kOKWidth;
        m_optionX = 90;
        m_elaMsg->clear();
        FlexGrid &g = m_fgList->grid();
        // An empty list with no rows keeps the list panel hidden in the next ASK.
        g.setRows(0);
        g.setCols(0);
        fvFormSize = QString();
        m_elaList->hide();
        applyGeometry();
        m_cmdOK->setFocus();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSure_Form_Load"), e);
    }
}

FlexGrid &frmSure::fgList()
{
    ensureLoaded();
    return m_fgList->grid();
}

// Lays out the fixed-width window top to bottom: message area, list panel, button strip. For an
// outer height of 5910 the client is 5400 and the content 4605. The list top is 4605 − 1590 − 45 =
// 2970, and the message gets 4605 − 1590 − 100 = 2915 while the list shows.
void frmSure::applyGeometry()
{
    const int clientH = m_outerHeight - kTitleBar;
    const int contentH = clientH - kStripHeight;
    setFixedSize(dlg::px(kWidth), dlg::px(clientH));
    m_vsElastic2->setGeometry(0, 0, dlg::px(kWidth), dlg::px(contentH));
    m_elaList->setGeometry(dlg::px(90), dlg::px(contentH - kListHeight - 45), dlg::px(kListWidth), dlg::px(kListHeight));
    m_fgList->setGeometry(0, 0, dlg::px(kListWidth), dlg::px(kListHeight));
    // Reads the list's visibility, so the caller must set it before calling.
    const int msgH = contentH - (m_elaList->isVisibleTo(this) ? kListHeight : 0) - 100;
    // std::max keeps heights from going negative in a short window.
    m_ela1->setGeometry(0, 0, dlg::px(kWidth), dlg::px(std::max(0, msgH)));
    m_elaMsg->setGeometry(dlg::px(90), dlg::px(60), dlg::px(kWidth - 180), dlg::px(std::max(0, msgH - 60)));
    m_elaSure->setGeometry(0, dlg::px(contentH), dlg::px(kWidth), dlg::px(kStripHeight));
    m_cmdOK->setGeometry(dlg::px(m_okX), dlg::px(kButtonTop), dlg::px(kOKWidth), dlg::px(kButtonHeight));
    m_cmdCancel->setGeometry(dlg::px(m_cancelX), dlg::px(kButtonTop), dlg::px(kCancelWidth), dlg::px(kButtonHeight));
    m_cmdOption->setGeometry(dlg::px(m_optionX), dlg::px(kOptionTop), dlg::px(kOptionWidth), dlg::px(kButtonHeight));
}

bool frmSure::SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn, Recordset *pRST,
                      const QString &pvButtonOKTitle, const QString &pvButtonCancelTitle, bool pbShortSize,
                      const QString &pvButtonOptionTitle)
{
    const Answer a = ASK(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize,
                         pvButtonOptionTitle);
    // The option button counts as a yes; Cancel, and a window closed without a button, give false.
    return a == Answer::OK || a == Answer::Option;
}

frmSure::Answer frmSure::ASK(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn, Recordset *pRST,
                             const QString &pvButtonOKTitle, const QString &pvButtonCancelTitle, bool pbShortSize,
                             const QString &pvButtonOptionTitle)
{
    // Once the program ends nothing is asked: the window would return at once
    // with the answer of its last show. Nor once the end was asked for (a
    // signal): the work still under way finishes without the operator.
    BUTTONOPTION = false;
    if (ProgramEnd::asksNothing())
        return Answer::Closed;
    try {
        ensureLoaded();
        QCoreApplication::processEvents();
        m_elaMsg->setText(pvMsg);
        // The records go into the list as columns, one per record, replacing whatever the list
        // held.
        if (pRST)
            PickRST(pRST);

        const FlexGrid &g = m_fgList->grid();
        // The list shows only with at least one row and a column count other than one. A record
        // set that loaded no rows, or a list of lines without separators, stays hidden.
        m_elaList->setVisible(g.rows() >= 1 && g.cols() != 1);
        // A blank or whitespace-only message hides the message panel.
        m_ela1->setVisible(!pvMsg.trimmed().isEmpty());

        m_cmdOK->setText(pvButtonOKTitle);
        m_cmdCancel->setText(pvButtonCancelTitle);
        const bool withOption = !pvButtonOptionTitle.isEmpty();
        if (withOption)
            m_cmdOption->setText(pvButtonOptionTitle);
        m_cmdOption->setVisible(withOption);

        BUTTONOPTION = false;
        setWindowTitle(pvTitle);

        // Buttons: OK alone centred; OK and Cancel with three equal gaps; or option, OK and
        // Cancel from the left. The option button keeps its place in the OK-only layout.
        const int w = kWidth;
        if (pvReturn.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            m_cmdCancel->hide();
            // OK alone: (6195 − 1440) / 2 = 2377. m_cancelX keeps its last value, since Cancel is
            // hidden.
            m_okX = (w - kOKWidth) / 2;
        } else if (!withOption) {
            m_cmdCancel->show();
            const int gap = (w - kOKWidth - kCancelWidth) / 3;
            m_okX = gap;
            m_cancelX = 2 * gap + kOKWidth;
        } else {
            m_cmdCancel->show();
            // With the option button: gap = (6195 − 1440 − 1380 − 960 − 10) / 3 = 801, which puts
            // the option at 10, OK at 1771 and Cancel at 4012.
            const int gap = (w - kOKWidth - kCancelWidth - kOptionWidth - 10) / 3;
            m_optionX = 10;
            m_okX = 10 + gap + kOptionWidth;
            m_cancelX = 10 + 2 * gap + kOptionWidth + kOKWidth;
        }
        // The short height is used only when asked for and the list has no rows.
        m_outerHeight = pbShortSize && g.rows() == 0 ? kShortHeight : kFullHeight;
        applyGeometry();
        dlg::centerOnScreen(this);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSure_ShowMsg"), e);
        return Answer::Closed;
    }
    // Only a button answers; however else the window goes (its close box, the
    // end closing it), it was not answered.
    m_answer = Answer::Closed;
    exec();
    return m_answer;
}

void frmSure::SetList(int pvFixedCols, int pvFixedRows, double pvFontSize)
{
    try {
        // fgList() only loads the window if it is not loaded, so settings made before ASK survive
        // into it.
        FlexGrid &g = fgList();
        g.setFixedCols(pvFixedCols);
        g.setFixedRows(pvFixedRows);
        QFont f = g.font();
        f.setPointSizeF(pvFontSize);
        g.setFont(f);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSure_SetList"), e);
    }
}

void frmSure::AddLine(const QString &pvLine)
{
    FlexGrid &g = fgList();
    // Each step on its own: a failing one is reported and the next still runs.
    const auto step = [](auto &&fn) {
        try {
            fn();
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("frmSure_AddLine"), e);
        }
    };
    // A line with two separators sets 3 columns; the count is set from this line alone.
    step([&] { g.setCols(int(pvLine.count(g.colSeparator())) + 1); });
    step([&] { g.addItem(pvLine); });
    step([&] {
        if (g.cols() > 0)
            g.autoSize(0, g.cols() - 1);
    });
}

// Loads the records transposed: row i holds field i, and column 0 holds the field names as a fixed
// column. Each record then adds one left-aligned column, so three fields and two records give 3
// rows and 3 columns. The record set is read to its end, and the result is false in every case.
bool frmSure::PickRST(Recordset *pRST)
{
    try {
        FlexGrid &g = fgList();
        g.setCols(1);
        g.setRows(0);
        // A missing, closed or empty record set leaves one column and no rows, which ASK keeps
        // hidden.
        if (!pRST || !pRST->isOpen() || pRST->eof())
            return false;
        const int fields = pRST->fieldCount();
        g.setRows(fields);
        for (int i = 0; i < fields; ++i)
            g.setTextMatrix(i, 0, pRST->fieldName(i));
        g.setFixedCols(1);
        while (!pRST->eof()) {
            const int c = g.cols();
            g.setCols(c + 1);
            g.setColAlignment(c, FlexGrid::AlignLeft);
            for (int i = 0; i < fields; ++i)
                g.setTextMatrix(i, c, ToText(pRST->value(i)));
            pRST->moveNext();
        }
        g.autoSize(0, g.cols() - 1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSure_PickRST"), e);
    }
    return false;
}

// Returns the message and list to empty, with no fixed rows or columns and a 12-point font, so the
// next ASK starts without a list unless one is added again.
void frmSure::ClearMsgFrom()
{
    try {
        ensureLoaded();
        m_elaMsg->clear();
        FlexGrid &g = m_fgList->grid();
        g.setRows(0);
        g.setCols(0);
        g.setFixedCols(0);
        g.setFixedRows(0);
        QFont f = g.font();
        f.setPointSizeF(12);
        g.setFont(f);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSure_ClearFrom"), e);
    }
}

void frmSure::cmdOK_Click()
{
    // hide() ends the exec() in ASK, which then returns this answer.
    m_answer = Answer::OK;
    hide();
}

void frmSure::cmdCancel_Click()
{
    m_answer = Answer::Cancel;
    hide();
}

void frmSure::cmdOption_Click()
{
    m_answer = Answer::Option;
    // Also recorded in BUTTONOPTION, which ASK and the close box reset.
    BUTTONOPTION = true;
    hide();
}

void frmSure::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        e->accept();   // the window has no cancel button: Esc leaves it open
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();   // a focused button has taken it already
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void frmSure::closeEvent(QCloseEvent *e)
{
    if (isVisible()) {
        // The close box answers nothing, never with the previous use's answer,
        // and unloads the window: the next use starts from an empty message and list.
        m_answer = Answer::Closed;
        BUTTONOPTION = false;
        m_loaded = false;
    }
    QDialog::closeEvent(e);
}

} // namespace qv
