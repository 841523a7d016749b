#pragma once
// The password cipher of the base module: a character-by-character XOR of the
// Big5 codes with a key text, its own inverse. It only keeps passwords from
// being read at a glance; the key lives in the settings (CipherKey).

#include <QString>

namespace qv {

struct CipherSettings {
    static constexpr const char *DefaultKey = "QW_ZAP";
    // Section PARAM, key CipherKey; empty or missing: DefaultKey.
    QString gsCipherKey = QString::fromLatin1(DefaultKey);
    // Section PARAM, key DBPWDDefault: the cipher text that stands in for an
    // empty DBPWD (same form as DBPWD itself). Empty: no stand-in.
    QString gsDBPwdDefault;
};

extern CipherSettings gCipher;
void resetCipherSettings();
// Reads CipherKey and DBPWDDefault from section PARAM of the settings file.
void LoadCipherSettings(const QString &psIniFile);

// Cipher text of a plain text or plain text of a cipher text, under the key.
// Character i is replaced by the character whose Big5 code is (code of
// character i) XOR (code of key character i mod key length). A position whose
// XOR code is no character of the code page, and a character that has no Big5
// form, stays as it is; so the function stays its own inverse and never
// produces text that cannot be stored. An empty key (or a key character without
// a Big5 form) with a non-empty text is reported under "Encrypt" and yields "".
QString Encrypt(const QString &text, const QString &key);
// Encrypt with the key of the settings.
inline QString Encrypt(const QString &text) { return Encrypt(text, gCipher.gsCipherKey); }

// Four upper-case hex digits per UTF-16 code unit, low byte first ("A" -> "4100").
QString HexOut(const QString &text);
// HexOut of the text enciphered with the settings' key; "" on any failure, silently.
QString EncryptToHex(const QString &text);
// The text back from HexOut: all four digits of each group are read, so every
// character comes back (the old reader kept the low byte only). ok is false and
// the result "" when the text is not groups of four hex digits.
QString HexIn(const QString &hex, bool *ok = nullptr);
// Plain text of a stored EncryptToHex form (operator passwords).
QString DecryptFromHex(const QString &hex, bool *ok = nullptr);

// Settings-file form of a password (TCP_VNC_PWD, DBPWD). The raw cipher text is
// stored when a profile file gives it back unchanged; otherwise (a NUL, CR or
// LF, a blank or tab at either end, enclosing quotes, a character without a
// Big5 form) the cipher text is stored as "HEX:" + HexOut. ok is false and the
// result "" when even that exceeds the 255 bytes a profile value keeps.
QString EncryptForIni(const QString &plain, bool *ok = nullptr);
// Plain text of a stored value: the "HEX:" form, or raw cipher text as the
// settings file has always held it.
QString DecryptFromIni(const QString &stored);
// Plain database password from the stored DBPWD value; an empty value takes
// the DBPWDDefault stand-in.
QString DecryptDBPWD(const QString &stored);

} // namespace qv
