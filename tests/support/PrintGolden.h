#pragma once
// Compares a page dump with a checked-in golden file. The test never writes the
// golden file: on a difference (or when it is missing) the actual dump goes to
// <build>/golden-actual/<name>.txt, to be inspected and copied by hand.

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qv::test {

// folder: the test folder under tests/ whose golden/ holds the file.
inline void expectGolden(const QString &folder, const QString &name, const QString &actual)
{
    const QString goldenPath =
        QStringLiteral(QV_SOURCE_DIR "/tests/") + folder + QStringLiteral("/golden/") + name + QStringLiteral(".txt");
    const QString actualDir = QStringLiteral(QV_BINARY_DIR "/golden-actual");
    QFile golden(goldenPath);
    QString expected;
    const bool found = golden.open(QIODevice::ReadOnly);
    if (found)
        expected = QString::fromUtf8(golden.readAll());
    if (found && expected == actual)
        return;
    QDir().mkpath(actualDir);
    QFile out(actualDir + u'/' + name + QStringLiteral(".txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(actual.toUtf8());
    if (!found) {
        ADD_FAILURE() << "golden file missing: " << goldenPath.toStdString() << "\nactual dump in "
                      << out.fileName().toStdString();
        return;
    }
    // Show the first differing line to make the failure readable.
    const QStringList a = actual.split(u'\n'), e = expected.split(u'\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QString al = a.value(i), el = e.value(i);
        if (al != el) {
            ADD_FAILURE() << name.toStdString() << " differs at line " << i + 1 << "\n  expected: " << el.toStdString()
                          << "\n  actual:   " << al.toStdString() << "\nactual dump in " << out.fileName().toStdString();
            return;
        }
    }
}

} // namespace qv::test
