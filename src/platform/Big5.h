#pragma once
// The one codec between the program's text (QString) and the Big5 bytes
// (code page 950) of every file, socket and printer the system talks to.

#include <QByteArray>
#include <QString>

namespace qv {

struct Big5Result {
    QByteArray bytes;   // encoded text; an unmappable character becomes '?'
    QString unmappable; // every character that has no Big5 form, in order
    bool ok() const { return unmappable.isEmpty(); }
};

struct Big5Text {
    QString text;       // decoded text; an invalid sequence becomes U+FFFD
    int invalidBytes = 0;
    bool ok() const { return invalidBytes == 0; }
};

class Big5 {
public:
    // Encode, reporting characters without a Big5 form.
    static Big5Result encodeChecked(const QString &text);
    // Encode where the caller has nothing better to do with an unmappable
    // character than a '?' (screens, logs).
    static QByteArray encode(const QString &text) { return encodeChecked(text).bytes; }

    static Big5Text decodeChecked(const QByteArray &bytes);
    static QString decode(const QByteArray &bytes) { return decodeChecked(bytes).text; }

    // Length of the text in Big5 bytes (a double-byte character counts 2).
    static int byteLength(const QString &text);

    // True when byte b starts a double-byte character.
    static bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

    // The first n bytes of the encoded text, never ending in the first half of a
    // double-byte character (that half is dropped, so the result may be n-1 bytes).
    static QByteArray leftBytes(const QByteArray &bytes, int n);

    // The text cut where its first n Big5 bytes end, by whole characters: the
    // head takes every character that still fits (one without a Big5 form counts
    // as the single '?' it prints as, a surrogate pair is one character), the
    // rest all that follows, so head + rest is the text and each character
    // prints once. used: the head's width in bytes.
    struct Split {
        QString head, rest;
        int used = 0;
    };
    static Split splitBytes(const QString &text, int n);
    static QString leftBytes(const QString &text, int n) { return splitBytes(text, n).head; }

    // The text cut after n characters, a surrogate pair counting as one.
    static Split splitChars(const QString &text, int n);

    // Length of the longest prefix of bytes that ends on a character boundary.
    static int completePrefix(const QByteArray &bytes);
};

} // namespace qv
