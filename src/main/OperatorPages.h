#pragma once
// Operators, groups and passwords: the operator page (9) and the
// administrator page Setup (10).

#include "MainPageGroup.h"

namespace qv {

class OperatorPages : public MainPageGroup {
    Q_OBJECT
public:
    explicit OperatorPages(fmQV71SQ &form);

    QList<int> pages() const override { return {9, 10}; }
    QWidget *buildPage(int page) override;
    void loadPage(int page, const QString &opDate, const QString &storeName) override;

    // Lists the connected store's operator groups in fgGroup and empties fgUser.
    void cmdQryGroup_Click();
    // fgUser's tag: the group chosen in fgGroup (kept as the widget's "Tag" property).
    QString fgUserTag() const;
    void setFgUserTag(const QString &tag);

    FlexGridView *fgGroup = nullptr, *fgUser = nullptr;
    QPushButton *cmdQryGroup = nullptr, *cmdAddUser = nullptr, *cmdDeleteUser = nullptr, *cmdUpdateUser = nullptr,
                *cmdSetPassword = nullptr;
};

} // namespace qv
