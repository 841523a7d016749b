/*
 * Small factories that create each control with its given name as objectName, so the window can
 * find it by name. Grids also get that name as their FlexGrid name. The default loadPage does
 * nothing, for groups whose pages need no loading.
 */
#include "MainPageGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

MainPageGroup::MainPageGroup(fmQV71SQ &form) : m_form(form) {}

void MainPageGroup::loadPage(int, const QString &, const QString &) {}

FlexGridView *MainPageGroup::grid(QWidget *parent, const QString &name)
{
    auto *v = new FlexGridView(nullptr, parent);
    v->setObjectName(name);
    // The view and its grid carry the same name.
    v->grid().setName(name);
    return v;
}

QPushButton *MainPageGroup::button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *MainPageGroup::label(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QCheckBox *MainPageGroup::check(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

void MainPageGroup::headerOnly(FlexGrid &g, const QString &header)
{
    // Rows are cut to the single header row before it is made fixed and given the header text, so
    // any earlier data rows are dropped.
    g.setRows(1);
    g.setFixedRows(1);
    g.setFormatString(header);
}

QLineEdit *MainPageGroup::textBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *t = new QLineEdit(text, parent);
    t->setObjectName(name);
    return t;
}

} // namespace qv
