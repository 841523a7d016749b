#pragma once
// Base of the objects that own a group of the main window's pages: each builds
// its pages' controls (named as the window names them) and loads its pages
// when the page switch has a logged-in store for them.

#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"

#include <QObject>
#include <QString>

class QWidget;
class QPushButton;
class QLabel;
class QCheckBox;
class QLineEdit;

namespace qv {

class fmQV71SQ;

class MainPageGroup : public QObject {
    Q_OBJECT
public:
    explicit MainPageGroup(fmQV71SQ &form);

    // The pages (tab indexes) this group owns.
    virtual QList<int> pages() const = 0;
    // Builds the widget of one of its pages; the window owns it afterwards.
    virtual QWidget *buildPage(int page) = 0;
    // Loads a page after the switch made sure the store is logged in.
    // opDate is the business date as typed, storeName column 0 of the store row.
    virtual void loadPage(int page, const QString &opDate, const QString &storeName);

protected:
    fmQV71SQ &form() const { return m_form; }

    // Small factories: every control gets its name as objectName.
    static FlexGridView *grid(QWidget *parent, const QString &name);
    static QPushButton *button(QWidget *parent, const QString &name, const QString &caption);
    static QLabel *label(QWidget *parent, const QString &name, const QString &caption = {});
    static QCheckBox *check(QWidget *parent, const QString &name, const QString &caption);
    static QLineEdit *textBox(QWidget *parent, const QString &name, const QString &text = {});
    // Empties a grid down to one header row with the given format string.
    static void headerOnly(FlexGrid &g, const QString &header);

private:
    fmQV71SQ &m_form;
};

} // namespace qv
