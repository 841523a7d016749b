/*
 * Walks the bytes once, gathering text bytes into a pending run and decoding that run from Big5
 * whenever a line end, command or control byte comes, so text and commands keep their order.
 */
#include "EscListing.h"

#include "platform/Big5.h"

namespace qv {

QString escListing(const QByteArray &b)
{
    QString out;
    QByteArray text;
    const auto flushText = [&]() {
        if (!text.isEmpty())
            out += Big5::decode(text);
        text.clear();
    };
    // An argument byte is listed as a decimal number; past the end it lists as "?", so a cut-off
    // command still shows.
    const auto arg = [&](qsizetype i) { return i < b.size() ? QString::number(uchar(b[i])) : QStringLiteral("?"); };
    for (qsizetype i = 0; i < b.size(); ++i) {
        const uchar c = uchar(b[i]);
        // Only CR directly followed by LF becomes a line break; a lone CR falls through and lists
        // as "<13>".
        if (c == 13 && i + 1 < b.size() && b[i + 1] == '\n') {
            flushText();
            out += QStringLiteral("\u21b5\n");
            ++i;
        } else if (c == 27 || c == 28 || c == 29) {
            flushText();
            const uchar op = i + 1 < b.size() ? uchar(b[i + 1]) : 0;
            const QString lead = c == 27 ? QStringLiteral("ESC") : c == 28 ? QStringLiteral("FS") : QStringLiteral("GS");
            QString name = op == 32 ? QStringLiteral("SP") : QString(QChar(op));
            // ESC @ and ESC i take no argument, FS S takes two, any other command one; e.g. 27 33
            // 48 lists as "<ESC ! 48>" and i moves past both.
            int args = 1;
            if (c == 27 && (op == '@' || op == 'i'))
                args = 0;
            if (c == 28 && op == 'S')
                args = 2;
            QString cmd = QStringLiteral("<") + lead + u' ' + name;
            for (int a = 0; a < args; ++a)
                cmd += u' ' + arg(i + 2 + a);
            out += cmd + u'>';
            i += 1 + args;
            // The cut is followed by one byte of its own.
            if (c == 27 && op == 'i' && i + 1 < b.size() && b[i + 1] == 1) {
                out += QStringLiteral("<1>");
                ++i;
            }
        } else if (c < 32) {
            flushText();
            out += QStringLiteral("<%1>").arg(c);
        } else {
            text.append(char(c));
        }
    }
    flushText();
    return out;
}

} // namespace qv
