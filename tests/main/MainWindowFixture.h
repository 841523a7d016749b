#pragma once
// A program folder with settings, store list and per-user settings of its
// own, and the main window opened in it. The program's end is caught.

#include "core/basBase.h"
#include "main/StoreListPage.h"
#include "main/bmQV71SQ.h"
#include "platform/StatusPanel.h"
#include "main/fmQV71SQ.h"
#include "dialogs/frmMsg.h"
#include "platform/FlexGridView.h"
#include "platform/UserSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

// Thrown by the caught program end; no std::exception, so no handler swallows it.
struct ProgramEnded {
    int code;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<TestFolder>();
        dir->fixClock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
        qv::gBase.gsUserID = QStringLiteral("A001");
        qv::UserSettings::setFilePath(dir->file(QStringLiteral("registry.ini")));
        qv::setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        qv::frmMsg::setTickInterval(5);
    }
    void TearDown() override
    {
        w.reset();
        qv::setEndProgramHandler(nullptr);
        qv::frmMsg::setTickInterval(0);
        qv::UserSettings::setFilePath({});
        dir.reset();
    }

    // ip.txt with the given data rows ("name,ip,pwd,tel,adsl,remark").
    void writeStoreList(const QStringList &rows) const
    {
        QString text = QStringLiteral("店名,IP Address,密碼,TEL,ADSL,Remark\r\n");
        for (const QString &r : rows)
            text += r + QStringLiteral("\r\n");
        dir->writeBig5(QStringLiteral("ip.txt"), text);
    }

    void open() { w = std::make_unique<qv::fmQV71SQ>(); }

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    qv::FlexGrid &grid(const QString &name) const { return find<qv::FlexGridView>(name)->grid(); }
    bool shown(const QString &name) const
    {
        QWidget *c = find(name);
        return c && c->isVisibleTo(c->parentWidget());
    }
    QString lamps() const
    {
        return QString(shown(QStringLiteral("shpGo")) ? QStringLiteral("G") : QStringLiteral("-"))
               + (shown(QStringLiteral("shpWait")) ? QStringLiteral("W") : QStringLiteral("-"))
               + (shown(QStringLiteral("shpError")) ? QStringLiteral("E") : QStringLiteral("-"));
    }
    QString text(const QString &name) const
    {
        if (auto *l = w->findChild<QLabel *>(name))
            return l->text();
        if (auto *t = w->findChild<QLineEdit *>(name))
            return t->text();
        ADD_FAILURE() << "no text control " << name.toStdString();
        return {};
    }
    bool ticked(const QString &name) const { return find<QCheckBox>(name)->isChecked(); }

    std::unique_ptr<TestFolder> dir;
    ScriptedPrompt prompt;
    std::unique_ptr<qv::fmQV71SQ> w;
};

} // namespace qvtest
