#pragma once
// A text file built beside its target and renamed over it only when complete:
// a cancel, a stop or an error leaves an existing file byte for byte as it
// was. In append mode the old content is copied into the new file first.

#include <QByteArray>
#include <QString>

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
    // One line of text, encoded to Big5; a character without a Big5 form is
    // refused (FileBuildError naming what).
    void writeTextLine(const QString &text, const QString &what);
    // Replaces the target with the new file. FileBuildError on failure.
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
};

} // namespace qv::inv
