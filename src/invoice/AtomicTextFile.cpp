/*
 * Writes a text file through QSaveFile, so every line goes to a temporary file that replaces the
 * target only when commit succeeds. open starts the temporary file and, in append mode, copies the
 * old target into it first. writeLine, writeTextLine and writeCells then add CR LF lines. commit
 * renames the file or throws, while discard and the destructor drop it. Cells that Big5 cannot
 * encode are collected in m_misses, and any of them turns the whole commit into a FileBuildError.
 * A process-wide line hook sees the written count before each line.
 */
#include "AtomicTextFile.h"

#include "FixedRecord.h"
#include "platform/Big5.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qv::inv {

namespace {
// Function-local static: it is made on first use and shared by every AtomicTextFile in the
// process.
AtomicTextFile::LineHook &lineHook()
{
    static AtomicTextFile::LineHook hook;
    return hook;
}
} // namespace

void AtomicTextFile::setLineHook(LineHook hook) { lineHook() = std::move(hook); }

AtomicTextFile::AtomicTextFile(const QString &target) : m_target(target) {}

AtomicTextFile::~AtomicTextFile() { discard(); }

void AtomicTextFile::open(bool append)
{
    // Reopening drops any uncommitted file left from an earlier open, and resets the line count
    // and the noted misses, so each open starts a fresh build.
    discard();
    m_lines = 0;
    m_misses.clear();
    m_file = std::make_unique<QSaveFile>(m_target);
    // No fallback to writing the target in place: the old file must survive.
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString err = m_file->errorString();
        m_file.reset();
        throw FileBuildError(QStringLiteral("無法建立檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), err));
    }
    // The old bytes are copied in 64 KiB chunks before any new line, so new lines follow the old
    // content. A target that does not exist yet simply starts empty. A throw here leaves m_file
    // open until discard or the destructor cancels it.
    if (append && QFile::exists(m_target)) {
        QFile old(m_target);
        if (!old.open(QIODevice::ReadOnly))
            throw FileBuildError(QStringLiteral("無法讀取原檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), old.errorString()));
        while (!old.atEnd()) {
            const QByteArray chunk = old.read(1 << 16);
            if (chunk.isEmpty() && old.error() != QFile::NoError)
                throw FileBuildError(QStringLiteral("無法讀取原檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), old.errorString()));
            if (m_file->write(chunk) != chunk.size())
                throw FileBuildError(QStringLiteral("無法寫入檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), m_file->errorString()));
        }
    }
}

void AtomicTextFile::writeLine(const QByteArray &bytes)
{
    if (!m_file)
        throw FileBuildError(QStringLiteral("檔案未開啟(%1)").arg(QDir::toNativeSeparators(m_target)));
    // The hook runs before the count grows, so the first call gets 0. A throw from it leaves that
    // line unwritten.
    if (lineHook())
        lineHook()(m_lines);
    ++m_lines;
    QByteArray line = bytes;
    line.append("\r\n");
    if (m_file->write(line) != line.size())
        throw FileBuildError(QStringLiteral("無法寫入檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), m_file->errorString()));
}

void AtomicTextFile::writeTextLine(const QString &text, const QString &what)
{
    const Big5Result enc = Big5::encodeForFile(text);
    if (!enc.ok())
        throw FileBuildError(Big5::missMessage(QDir::toNativeSeparators(m_target), {{what.trimmed(), QString(), enc.unmappable}}));
    writeLine(enc.bytes);
}

void AtomicTextFile::writeCells(const QStringList &cells, QChar sep, const QStringList &heads, const QString &row)
{
    const Big5Result enc = Big5::encodeForFile(cells.join(sep));
    if (enc.ok()) {
        writeLine(enc.bytes);
        return;
    }
    // The line is not written and m_lines does not grow; the miss only waits for commit to refuse
    // the file.
    m_misses += Big5::cellMisses(cells, heads, row);
}

void AtomicTextFile::commit()
{
    if (!m_file)
        throw FileBuildError(QStringLiteral("檔案未開啟(%1)").arg(QDir::toNativeSeparators(m_target)));
    if (!m_misses.isEmpty()) {
        // Discarding first keeps the target untouched. std::exchange hands the misses to the
        // message and leaves m_misses empty.
        discard();
        throw FileBuildError(Big5::missMessage(QDir::toNativeSeparators(m_target), std::exchange(m_misses, {})));
    }
    const bool ok = m_file->commit();
    // The error text is read before the reset, because the QSaveFile is gone after it.
    const QString err = m_file->errorString();
    m_file.reset();
    if (!ok)
        throw FileBuildError(QStringLiteral("無法寫入檔案(%1): %2").arg(QDir::toNativeSeparators(m_target), err));
}

void AtomicTextFile::discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

} // namespace qv::inv
