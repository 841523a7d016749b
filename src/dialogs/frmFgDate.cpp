/*
 * A shared month calendar: a 7 by 7 grid whose row 0 holds the weekday headings, Sunday first, and
 * whose rows 1 to 6 hold the days. PickDate loads the form once (today's month), moves to pvDate's
 * month when one is given, runs the dialog modally and afterwards parses m_pickedText into
 * DATEPICKED. DoCalendar fills the grid and lblDate; the arrow buttons step a month from the date
 * in lblDate; a click on a day writes the full date to lblDate and m_pickedText and accepts, while
 * Exit rejects. The close box clears the pick and marks the form unloaded, so the next use starts
 * at today's month.
 */
#include "frmFgDate.h"

#include "DialogKit.h"
#include "core/basBaseForms.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/FlexGridView.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qv {
namespace {

// One format for showing, picking and parsing: stepMonth reads lblDate back with it, so lblDate
// must keep this form.
const QString kDateFmt = QStringLiteral("yyyy/MM/dd");

} // namespace

frmFgDate &frmFgDate::instance() { return dlg::sharedInstance<frmFgDate>(); }

frmFgDate::frmFgDate()
{
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setWindowTitle(QStringLiteral("選取日期"));
    setFixedSize(dlg::px(7050), dlg::px(5145));
    dlg::setColors(this, QColor(0, 0, 255));

    auto place = [](QWidget *w, int x, int y, int width, int height) {
        w->setGeometry(dlg::px(x), dlg::px(y), dlg::px(width), dlg::px(height));
    };
    m_imgPrev = new QToolButton(this);
    m_imgPrev->setObjectName(QStringLiteral("imgPrev"));
    m_imgPrev->setArrowType(Qt::LeftArrow);
    m_imgPrev->setFocusPolicy(Qt::NoFocus);
    place(m_imgPrev, 60, 45, 600, 570);

    m_Label1 = new QLabel(this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setAlignment(Qt::AlignCenter);
    m_Label1->setFont(dlg::font(QStringLiteral("Tahoma"), 18, true));
    dlg::setColors(m_Label1, QColor(0, 0, 255), QColor(255, 255, 0));
    place(m_Label1, 720, 90, 2730, 465);

    m_imgNext = new QToolButton(this);
    m_imgNext->setObjectName(QStringLiteral("imgNext"));
    m_imgNext->setArrowType(Qt::RightArrow);
    m_imgNext->setFocusPolicy(Qt::NoFocus);
    place(m_imgNext, 3510, 45, 600, 570);

    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    m_lblDate->setAlignment(Qt::AlignCenter);
    m_lblDate->setFont(dlg::font(QStringLiteral("Tahoma"), 12));
    dlg::setColors(m_lblDate, QColor(128, 255, 255), QColor(255, 0, 255));
    place(m_lblDate, 4185, 150, 2100, 345);

    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setAutoDefault(false);
    EnterPressesFocusedButton(this);
    place(m_cmdExit, 6345, 45, 660, 570);

    m_fgCal = new FlexGridView(nullptr, this);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->grid().setName(QStringLiteral("fgCal"));
    m_fgCal->setFrameShape(QFrame::NoFrame);
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgCal->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgCal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgCal->setSelectionMode(QAbstractItemView::SingleSelection);
    place(m_fgCal, 38, 660, 6975, 4455);
    FlexGrid &g = m_fgCal->grid();
    g.setFont(dlg::font(QStringLiteral("Times New Roman"), 15.75));
    // Seven rows with one fixed row: the weekday headings plus up to six weeks.
    g.setRows(7);
    g.setCols(7);
    g.setFixedRows(1);
    // DoCalendar subtracts this header height when it shares the grid's height among the week
    // rows.
    m_fgCal->horizontalHeader()->setFixedHeight(dlg::px(450));

    connect(m_imgPrev, &QToolButton::clicked, this, [this] { stepMonth(-1, QStringLiteral("imgPrev_Click")); });
    connect(m_imgNext, &QToolButton::clicked, this, [this] { stepMonth(1, QStringLiteral("imgNext_Click")); });
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fgCal, &FlexGridView::cellClicked, this, &frmFgDate::fgCal_Click);
}

void frmFgDate::Form_Load()
{
    m_loaded = true;
    DoCalendar(Clock::today());
}

bool frmFgDate::PickDate(const QVariant &pvDate)
{
    bool result = false;
    try {
        // Cleared before exec so that an Exit after an earlier pick does not return that earlier
        // day.
        m_pickedText.clear();
        if (!m_loaded)
            Form_Load();
        // An omitted pvDate is invalid and keeps the month last shown; a value that is no date
        // still moves the calendar, to today's month.
        if (pvDate.isValid()) {
            const QDateTime d = ToDate(pvDate);
            DoCalendar(d.isValid() ? d.date() : Clock::today());
        }
        exec();
        if (!m_pickedText.isEmpty()) {
            // DATEPICKED is assigned only here, after a day was clicked; the result also requires
            // the parsed text to be a valid date.
            DATEPICKED = QDate::fromString(m_pickedText, kDateFmt);
            result = DATEPICKED.isValid();
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmFgDate_PickDate"), e);
        result = false;
    }
    return result;
}

void frmFgDate::DoCalendar(const QDate &d)
{
    try {
        m_lblDate->setText(d.toString(kDateFmt));
        const int day = d.day();
        const QDate first(d.year(), d.month(), 1);
        // The month's length from its first day to the next month's: February 2024 gives 29.
        const int days = int(first.daysTo(first.addMonths(1)));
        // dayOfWeek runs 1 (Monday) to 7 (Sunday), so % 7 puts Sunday in column 0 and Saturday in
        // column 6.
        int col = first.dayOfWeek() % 7;   // Sunday first

        FlexGrid &g = m_fgCal->grid();
        g.clear();
        g.setFormatString(QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六"));
        // fgCal_Click builds the picked date from this month plus the clicked cell's number.
        m_displayedMonth = d.toString(QStringLiteral("yyyy/MM"));

        // dayRow and dayCol always end on the given day's cell, since that day lies between 1 and
        // the month's length.
        int row = 1, dayRow = 1, dayCol = col;
        for (int n = 1; n <= days; ++n) {
            g.setTextMatrix(row, col, QString::number(n));
            if (n == day) {
                dayRow = row;
                dayCol = col;
            }
            // The n < days test stops the row from advancing after the last day, so row ends as
            // the last day's row: 31 days starting on a Saturday reach row 6, while a 28-day
            // February starting on a Sunday stays at row 4.
            if (n < days && ++col > 6) {
                col = 0;
                ++row;
            }
        }
        m_Label1->setText(QStringLiteral("%1年%2月").arg(d.year()).arg(d.month()));

        // Six week rows share the height when the month reaches row 6, otherwise five
        // do and the sixth lies below the grid's visible height.
        // (Column widths first: a layout change of the grid gives every row the default height.)
        const int colW = int(m_fgCal->width() * FlexGrid::twipsPerPixel()) / 7;
        for (int c = 0; c < 7; ++c)
            g.setColWidth(c, colW);
        // Only a month that reaches row 6 shares the height among six rows; otherwise each of the
        // five rows is taller.
        const int weeks = row == 6 ? 6 : 5;
        const int body = m_fgCal->height() - m_fgCal->horizontalHeader()->height();
        for (int r = 1; r <= 6; ++r)
            m_fgCal->setRowHeight(r - 1, body / weeks);

        // The given day becomes the current cell.
        g.setCurrent(dayRow, dayCol);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("DoCalendar"), e);
    }
}

void frmFgDate::fgCal_Click()
{
    try {
        const FlexGrid &g = m_fgCal->grid();
        // Row 0 holds the weekday headings.
        if (g.row() <= 0)
            return;
        const QString cell = g.text();
        // Cells before the first day and after the last day are empty and pick nothing.
        if (cell.isEmpty())
            return;
        // The day is zero-padded: month "2024/03" and cell "5" give "2024/03/05".
        m_lblDate->setText(m_displayedMonth + QLatin1Char('/') + QStringLiteral("%1").arg(cell.toInt(), 2, 10, QLatin1Char('0')));
        m_pickedText = m_lblDate->text();
        // accept ends exec in PickDate, which then parses m_pickedText.
        accept();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fgCal_Click"), e);
    }
}

void frmFgDate::stepMonth(int months, const QString &procName)
{
    try {
        // lblDate always holds a full date written by DoCalendar or fgCal_Click; a text that fails
        // to parse is reported as a type mismatch.
        const QDate shown = QDate::fromString(m_lblDate->text(), kDateFmt);
        if (!shown.isValid())
            throw AppError(errTypeMismatch, QStringLiteral("型態不符合"));
        // QDate::addMonths keeps the day, or takes the target month's last day when it is shorter.
        DoCalendar(shown.addMonths(months));
    } catch (const std::exception &e) {
        ShowError(procName, e);
    }
}

void frmFgDate::closeEvent(QCloseEvent *e)
{
    // Closed by the close box: no day is picked, and the next use starts from today's month.
    m_pickedText.clear();
    // Only a close while the calendar is shown resets m_loaded, making the next PickDate run
    // Form_Load and start again at today.
    if (isVisible())
        m_loaded = false;
    QDialog::closeEvent(e);
}

} // namespace qv
