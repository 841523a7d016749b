#include "Big5.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace qv {
namespace {

// iconv handles are costly to open; keep one per direction and thread.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    iconv_t handle()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t toBig5()
{
    thread_local Converter c("CP950", "UTF-16LE");
    return c.handle();
}

iconv_t fromBig5()
{
    thread_local Converter c("UTF-16LE", "CP950");
    return c.handle();
}

// Converts one run; returns false when the converter stops on an invalid or
// unmappable sequence (in/inLeft then point at it).
bool convertRun(iconv_t cd, char *&in, size_t &inLeft, std::vector<char> &out, size_t &used)
{
    while (inLeft > 0) {
        if (out.size() - used < 16)
            out.resize(out.size() * 2 + 16);
        char *o = out.data() + used;
        size_t oLeft = out.size() - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = out.size() - oLeft;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            return false;
        }
    }
    return true;
}

} // namespace

Big5Result Big5::encodeChecked(const QString &text)
{
    Big5Result result;
    if (text.isEmpty())
        return result;
    // Plain ASCII is the common case in SQL and protocol text.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii) {
        result.bytes = text.toLatin1();
        return result;
    }

    iconv_t cd = toBig5();
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    std::vector<char> out(size_t(text.size()) * 2 + 16);
    size_t used = 0;
    while (!convertRun(cd, in, inLeft, out, used)) {
        // Skip one character (a surrogate pair counts as one) and mark it.
        const char16_t *u = reinterpret_cast<const char16_t *>(in);
        int units = (QChar::isHighSurrogate(u[0]) && inLeft >= 4 && QChar::isLowSurrogate(u[1])) ? 2 : 1;
        result.unmappable += QString(reinterpret_cast<const QChar *>(u), units);
        if (out.size() - used < 1)
            out.resize(out.size() * 2 + 16);
        out[used++] = '?';
        in += units * 2;
        inLeft -= size_t(units) * 2;
        cd = toBig5();
    }
    result.bytes = QByteArray(out.data(), qsizetype(used));
    return result;
}

Big5Text Big5::decodeChecked(const QByteArray &bytes)
{
    Big5Text result;
    if (bytes.isEmpty())
        return result;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii) {
        result.text = QString::fromLatin1(bytes);
        return result;
    }

    iconv_t cd = fromBig5();
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    std::vector<char> out(size_t(bytes.size()) * 2 + 16);
    size_t used = 0;
    auto putReplacement = [&] {
        if (out.size() - used < 2)
            out.resize(out.size() * 2 + 16);
        out[used++] = char(0xFD);
        out[used++] = char(0xFF);
    };
    while (!convertRun(cd, in, inLeft, out, used)) {
        // An invalid or truncated double-byte character: replace its lead
        // byte (and a trail byte that cannot stand alone) by U+FFFD.
        unsigned char b = static_cast<unsigned char>(*in);
        size_t skip = 1;
        if (isLeadByte(b) && inLeft >= 2) {
            unsigned char t = static_cast<unsigned char>(in[1]);
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))
                skip = 2; // well-formed pair with no character in the code page
        }
        putReplacement();
        ++result.invalidBytes;
        in += skip;
        inLeft -= skip;
        cd = fromBig5();
    }
    result.text = QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(used / 2));
    return result;
}

int Big5::byteLength(const QString &text)
{
    int n = 0;
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            ++n;
        else
            return int(encode(text).size());
    }
    return n;
}

int Big5::completePrefix(const QByteArray &bytes)
{
    int i = 0;
    const int n = int(bytes.size());
    while (i < n) {
        if (isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 >= n)
                break;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

QByteArray Big5::leftBytes(const QByteArray &bytes, int n)
{
    if (n <= 0)
        return {};
    if (n >= bytes.size())
        return bytes;
    return bytes.left(completePrefix(bytes.left(n)));
}

} // namespace qv
