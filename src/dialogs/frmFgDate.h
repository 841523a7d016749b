#pragma once
// The date picker: a month calendar from which the operator picks one day.

#include <QDate>
#include "DialogKit.h"

#include <QDialog>
#include <QVariant>

class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

class FlexGridView;

class frmFgDate : public QDialog {
    Q_OBJECT
public:
    static frmFgDate &instance();

    // Shows the calendar at pvDate's month (today's when pvDate is not a date; the month
    // last shown when pvDate is omitted). True when a day was picked: see DATEPICKED.
    bool PickDate(const QVariant &pvDate = QVariant());

    // The last picked day; unchanged when nothing was picked.
    QDate DATEPICKED;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    friend frmFgDate &dlg::sharedInstance<frmFgDate>();
    frmFgDate();
    void Form_Load();
    void DoCalendar(const QDate &d);
    void fgCal_Click();
    void stepMonth(int months, const QString &procName);

    QToolButton *m_imgPrev, *m_imgNext;
    QLabel *m_Label1, *m_lblDate;
    QPushButton *m_cmdExit;
    FlexGridView *m_fgCal;
    QString m_displayedMonth;   // "YYYY/MM"
    QString m_pickedText;       // "YYYY/MM/DD" once a day is clicked
    bool m_loaded = false;
};

} // namespace qv
