#pragma once
// A text file built beside its target and renamed over it only when complete:
// a cancel, a stop or an error leaves an existing file byte for byte as it
// was. In append mode the old content is copied into the new file first.

#include "platform/Big5.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

namespace qv::inv {

class AtomicTextFile {
public:
    explicit AtomicTextFile(const QString &target);
    ~AtomicTextFile(); // discards what was not committed

    // Starts the new file. FileBuildError when it cannot be made or the old
    // content cannot be read.
    void open(bool append);
    // One line of Big5 bytes; CR LF is added.
    void writeLine(const QByteArray &bytes);
    // One line of text, encoded to Big5 with the characters that draw nothing
    // left out; a character without a Big5 form is refused (FileBuildError
    // naming what and the character's code).
    void writeTextLine(const QString &text, const QString &what);
    // One line of cells joined by sep, encoded as writeTextLine does. A cell
    // with a character without a Big5 form is noted (row, its heading in heads)
    // and its line left out; commit then refuses the file, naming every such cell.
    void writeCells(const QStringList &cells, QChar sep, const QStringList &heads, const QString &row);
    // Replaces the target with the new file. FileBuildError on failure, or when
    // writeCells noted a cell (the target then stays as it was).
    void commit();
    void discard();

    const QString &target() const { return m_target; }

    // Called before every line is written, with the count of lines written so
    // far; tests throw from it to fail a file half-way. Empty: no hook.
    using LineHook = std::function<void(qint64 written)>;
    static void setLineHook(LineHook hook);

private:
    QString m_target;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_lines = 0;
    QList<Big5Miss> m_misses;
};

} // namespace qv::inv
