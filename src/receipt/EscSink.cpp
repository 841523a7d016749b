/*
 * PortSink gathers a ticket as a list of byte pieces (commands, Big5 text, lines) plus the
 * characters Big5 could not encode, and sendTo hands the pieces to a port one write each. escBlock
 * encodes one driver text block and flags it when over kEscBlockMax; DriverSink writes such a
 * block, or prebuilt pieces, into the RawPrinter job found by hDC. Unmappable characters from the
 * sink and from send go to logUnmappable.
 */
#include "EscSink.h"

#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/RawPrinter.h"

namespace qv {

// Each value is cut to its low byte by the char conversion.
void PortSink::cmd(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    m_pieces.append(b);
}

void PortSink::text(const QString &t)
{
    Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    m_pieces.append(r.bytes);
}

void PortSink::line(const QString &t)
{
    Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    m_pieces.append(r.bytes + QByteArrayLiteral("\r\n"));
}

void PortSink::typedLine(const QString &t, int width, int indent, qsizetype keep)
{
    // Each wrapped line goes through line(), so it gets its own CR LF and its unmappable
    // characters are gathered too.
    for (const QString &l : Big5::wrap(t, width, indent, keep))
        line(l);
}

QByteArray PortSink::bytes() const
{
    QByteArray all;
    for (const QByteArray &p : m_pieces)
        all += p;
    return all;
}

bool PortSink::sendTo(PrinterPort &port, const QString &procName)
{
    if (!m_unmappable.isEmpty()) {
        logUnmappable(procName, m_unmappable);
        m_unmappable.clear();
    }
    // The sink is emptied before the first write, so after a failed write the unsent pieces are
    // gone as well.
    const QList<QByteArray> pieces = std::exchange(m_pieces, {});
    for (const QByteArray &p : pieces)
        if (!port.write(p))
            return false;
    return true;
}

QByteArray EscBlock::frame() const
{
    QByteArray f;
    // The count is low byte first: a 300-byte payload gives 44, then 1.
    f.append(char(payload.size() & 0xff));
    f.append(char((payload.size() >> 8) & 0xff));
    return f + payload;
}

EscBlock escBlock(const QString &text, bool lineFeed)
{
    Big5Result r = Big5::encodeChecked(text);
    EscBlock b;
    b.payload = r.bytes;
    if (lineFeed)
        b.payload.append('\n');
    b.unmappable = r.unmappable;
    // The added LF counts toward the limit: 32,767 text bytes plus LF make 32,768, too long.
    b.tooLong = b.payload.size() > kEscBlockMax;
    return b;
}

bool DriverSink::send(int hDC, const QString &text, bool lineFeed, const QString &procName)
{
    const EscBlock b = escBlock(text, lineFeed);
    // Length is checked before the handle, so an over-long text is reported as overflow even when
    // hDC has no job.
    if (b.tooLong) {
        ShowError(procName, Failure {errOverflow, QStringLiteral("溢位 (%1 bytes)").arg(b.payload.size())});
        return false;
    }
    RawPrinter *job = RawPrinter::byHandle(hDC);
    if (!job) {
        ShowError(procName, Failure {errInvalidCall, QStringLiteral("印表機文件未開始 (hDC %1)").arg(hDC)});
        return false;
    }
    if (!b.unmappable.isEmpty())
        logUnmappable(procName, b.unmappable);
    // The driver takes the block and hands the printer only its payload.
    job->write(b.payload);
    return true;
}

bool DriverSink::sendPieces(int hDC, const QList<QByteArray> &pieces, const QString &procName)
{
    RawPrinter *job = RawPrinter::byHandle(hDC);
    if (!job) {
        ShowError(procName, Failure {errInvalidCall, QStringLiteral("印表機文件未開始 (hDC %1)").arg(hDC)});
        return false;
    }
    bool all = true;
    for (const QByteArray &p : pieces) {
        // An over-long piece does not stop the rest; later pieces are still written and only the
        // result turns false.
        if (p.size() > kEscBlockMax) {
            ShowError(procName, Failure {errOverflow, QStringLiteral("溢位 (%1 bytes)").arg(p.size())});
            all = false;
            continue;
        }
        job->write(p);
    }
    return all;
}

void logUnmappable(const QString &procName, const QString &chars)
{
    // The log is Big5 too, so the characters are named by their code points.
    QStringList codes;
    // toUcs4 joins surrogate pairs, so each character gives one code, padded to at least four hex
    // digits, e.g. U+00E9.
    for (const char32_t u : chars.toUcs4())
        codes << QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
    WriteLog(procName + QStringLiteral(": Big5無此字,印為?: ") + codes.join(u' '));
}

} // namespace qv
