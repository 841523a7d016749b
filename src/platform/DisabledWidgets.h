#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace qv {

// Disables the widgets given that are enabled now and enables them again when
// it goes out of scope (those that are still there): a window keeps no click
// from reaching work that must not start meanwhile.
class DisabledWidgets {
public:
    explicit DisabledWidgets(const QList<QWidget *> &widgets)
    {
        for (QWidget *w : widgets)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                m_disabled << w;
            }
    }
    ~DisabledWidgets()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_disabled))
            if (w)
                w->setEnabled(true);
    }
    DisabledWidgets(const DisabledWidgets &) = delete;
    DisabledWidgets &operator=(const DisabledWidgets &) = delete;

private:
    QList<QPointer<QWidget>> m_disabled;
};

} // namespace qv
