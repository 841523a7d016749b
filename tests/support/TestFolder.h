#pragma once
// A temporary program folder for one test: the program name is QV71SQ, the
// base settings start fresh, and the clock can be fixed.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace qvtest {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Write raw bytes / text in Big5 to a file in the folder.
    void writeBytes(const QString &name, const QByteArray &bytes) const;
    void writeBig5(const QString &name, const QString &text) const;
    QByteArray readBytes(const QString &name) const;

    // Writes QV71SQ.INI with section PARAM holding the given "key=value" lines (Big5, CR LF).
    void writeIni(const QStringList &lines) const;

    // Fix the clock for the rest of the test.
    static void fixClock(const QDateTime &t);

private:
    QTemporaryDir m_dir;
};

} // namespace qvtest
