#include "basBase.h"

#include "platform/Big5.h"
#include "platform/IniFile.h"

namespace qv {

CipherSettings gCipher;

void resetCipherSettings() { gCipher = CipherSettings(); }

void LoadCipherSettings(const QString &psIniFile)
{
    const QString key = GetIni(psIniFile, QStringLiteral("PARAM"), QStringLiteral("CipherKey"));
    gCipher.gsCipherKey = key.isEmpty() ? QString::fromLatin1(CipherSettings::DefaultKey) : key;
    gCipher.gsDBPwdDefault = GetIni(psIniFile, QStringLiteral("PARAM"), QStringLiteral("DBPWDDefault"));
}

namespace {

const QString kHexMark = QStringLiteral("HEX:");

// Big5 code of a character (one byte, or lead * 256 + trail), or -1 when the
// character has no Big5 form that decodes back to it.
int codeOf(QChar ch)
{
    if (ch.unicode() < 0x80)
        return ch.unicode();
    const Big5Result r = Big5::encodeChecked(QString(ch));
    if (!r.ok() || r.bytes.isEmpty() || r.bytes.size() > 2 || Big5::decode(r.bytes) != QString(ch))
        return -1;
    const auto b0 = static_cast<unsigned char>(r.bytes[0]);
    return r.bytes.size() == 1 ? b0 : (b0 << 8) | static_cast<unsigned char>(r.bytes[1]);
}

// The character of a Big5 code, or a null QChar with ok false when the code is
// no character of the code page (or not one that encodes back to it).
QChar charOf(int code, bool *ok)
{
    *ok = true;
    if (code < 0x80)
        return QChar(code);
    QByteArray bytes;
    if (code > 0xFF)
        bytes.append(char(code >> 8));
    bytes.append(char(code & 0xFF));
    const Big5Text t = Big5::decodeChecked(bytes);
    if (t.ok() && t.text.size() == 1 && Big5::encodeChecked(t.text).bytes == bytes)
        return t.text[0];
    *ok = false;
    return {};
}

bool isHexDigit(QChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True when a profile file gives the value back exactly as written.
bool survivesIni(const QString &value)
{
    if (value.isEmpty())
        return true;
    for (QChar c : value)
        if (c == QChar(0) || c == '\r' || c == '\n')
            return false;
    auto blank = [](QChar c) { return c == ' ' || c == '\t'; };
    if (blank(value.front()) || blank(value.back()))
        return false;
    // The profile reader drops matching quotes around a value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return false;
    if (value.startsWith(kHexMark, Qt::CaseInsensitive))
        return false;
    const Big5Result b = Big5::encodeChecked(value);
    return b.ok() && Big5::decode(b.bytes) == value && b.bytes.size() <= IniFile::MaxValueBytes;
}

} // namespace

namespace {

// The cipher itself; false when the key is empty or holds a character without
// a Big5 code.
bool cipher(const QString &text, const QString &key, QString *out)
{
    out->clear();
    if (text.isEmpty())
        return true;
    QList<int> keyCodes;
    keyCodes.reserve(key.size());
    for (QChar k : key) {
        const int code = codeOf(k);
        if (code < 0)
            return false;
        keyCodes.append(code);
    }
    if (keyCodes.isEmpty())
        return false;
    *out = text;
    qsizetype j = 0;
    for (qsizetype i = 0; i < out->size(); ++i) {
        const int c = codeOf((*out)[i]);
        if (c >= 0) {
            bool ok = false;
            const QChar x = charOf(c ^ keyCodes[j], &ok);
            if (ok)
                (*out)[i] = x;
        }
        j = (j + 1) % keyCodes.size();
    }
    return true;
}

} // namespace

QString Encrypt(const QString &text, const QString &key)
{
    try {
        QString result;
        if (!cipher(text, key, &result))
            throw AppError(errInvalidCall, QStringLiteral("無效的程序呼叫或引數"));
        return result;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Encrypt"), e);
        return {};
    }
}

QString HexOut(const QString &text)
{
    QString out;
    out.reserve(text.size() * 4);
    for (QChar c : text) {
        const ushort u = c.unicode();
        out += QStringLiteral("%1%2").arg(u & 0xFF, 2, 16, QLatin1Char('0')).arg(u >> 8, 2, 16, QLatin1Char('0'));
    }
    return out.toUpper();
}

QString EncryptToHex(const QString &text)
{
    QString result;
    if (!cipher(text, gCipher.gsCipherKey, &result))
        return {};
    return HexOut(result);
}

QString HexIn(const QString &hex, bool *ok)
{
    if (ok)
        *ok = false;
    if (hex.size() % 4 != 0)
        return {};
    for (QChar c : hex)
        if (!isHexDigit(c))
            return {};
    QString out;
    out.reserve(hex.size() / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        const ushort lo = hex.mid(i, 2).toUShort(nullptr, 16);
        const ushort hi = hex.mid(i + 2, 2).toUShort(nullptr, 16);
        out += QChar(ushort(lo | (hi << 8)));
    }
    if (ok)
        *ok = true;
    return out;
}

QString DecryptFromHex(const QString &hex, bool *ok)
{
    bool good = false;
    const QString text = HexIn(hex, &good);
    if (ok)
        *ok = good;
    return good ? Encrypt(text) : QString();
}

QString EncryptForIni(const QString &plain, bool *ok)
{
    if (ok)
        *ok = true;
    const QString text = Encrypt(plain);
    if (text.isEmpty() && !plain.isEmpty()) {
        if (ok)
            *ok = false;
        return {};
    }
    if (survivesIni(text))
        return text;
    const QString hex = kHexMark + HexOut(text);
    if (hex.size() > IniFile::MaxValueBytes) {
        if (ok)
            *ok = false;
        return {};
    }
    return hex;
}

QString DecryptFromIni(const QString &stored)
{
    if (stored.startsWith(kHexMark, Qt::CaseInsensitive)) {
        bool ok = false;
        const QString text = HexIn(stored.mid(kHexMark.size()), &ok);
        if (ok)
            return Encrypt(text);
        // Not our hex form after all: an old raw cipher text that happens to start so.
    }
    return Encrypt(stored);
}

QString DecryptDBPWD(const QString &stored)
{
    return DecryptFromIni(stored.isEmpty() ? gCipher.gsDBPwdDefault : stored);
}

} // namespace qv
