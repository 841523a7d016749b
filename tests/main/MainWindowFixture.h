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
#include "support/StoreSimProcess.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

// A file of the source tree (the demo and schema scripts), as text.
inline QString sourceText(const QString &relative)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR) + u'/' + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Starts the store service on a free four-digit port below `below`, as a
// store's port must be to stand in the Remark column of ip.txt; false when
// none would do.
inline bool startOnFourDigitPort(StoreSimProcess &sim, const QStringList &args, int below = 10000)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        const quint16 port = quint16(QRandomGenerator::global()->bounded(2000, below));
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port))
            continue;
        probe.close();
        if (sim.start(args + QStringList{"--port", QString::number(port)}) && sim.port() == port)
            return true;
        sim.stop();
    }
    return false;
}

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
