#pragma once
// The one codec between the program's text (QString) and the Big5 bytes
// (code page 950) of every file, socket and printer the system talks to.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

namespace qv {

struct Big5Result {
    QByteArray bytes;   // encoded text; an unmappable character becomes '?'
    QString unmappable; // every character that has no Big5 form, in order
    bool ok() const { return unmappable.isEmpty(); }
};

// A place in a file's text holding characters Big5 has no form for, named as
// the user finds it again: the row (its bill or invoice number, else its place
// in the list), the column (its heading; empty when the line has none) and the
// characters, in order.
struct Big5Miss {
    QString row, column, chars;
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

    // Characters that draw nothing: Unicode's default-ignorable code points
    // (the soft hyphen, the combining grapheme joiner, the Arabic letter mark,
    // the Hangul and Khmer fillers, the Mongolian variation selectors and vowel
    // separator, zero-width spaces and joiners U+200B-200D, the direction marks
    // and embeddings, the word joiner U+2060 and invisible operators, the
    // byte-order mark U+FEFF, variation selectors U+FE00-FE0F and
    // U+E0100-E01EF, the shorthand format controls, the musical format
    // controls, tags and the rest of U+E0000-E0FFF). None has a Big5 form, and
    // no screen shows where one stands.
    static bool drawsNothing(char32_t u);
    // The text without them (the text itself when it holds none).
    static QString withoutInvisible(const QString &text);
    // Encode for a file: the characters that draw nothing are left out and stop
    // nothing; every other character without a Big5 form is reported (and is a
    // '?' in bytes, as encodeChecked gives it). Printers keep encodeChecked.
    static Big5Result encodeForFile(const QString &text);
    // The cells of one row of a file (row names it) holding characters a Big5
    // file cannot carry, each named by its heading in heads.
    static QList<Big5Miss> cellMisses(const QStringList &cells, const QStringList &heads, const QString &row);
    // The characters by their code points, each once, in order: "U+1F382 U+1F600".
    static QString codePoints(const QString &chars);
    // The one message of a file left unwritten because of such characters: the
    // file, the places (the first ten, then how many more) with the codes, and
    // that the file as it was is kept.
    static QString missMessage(const QString &file, const QList<Big5Miss> &misses);

    static Big5Text decodeChecked(const QByteArray &bytes);
    static QString decode(const QByteArray &bytes) { return decodeChecked(bytes).text; }

    // Length of the text in Big5 bytes (a double-byte character counts 2).
    static int byteLength(const QString &text);

    // True when byte b starts a double-byte character.
    static bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

    // The first n bytes of the encoded text, never ending in the first half of a
    // double-byte character (that half is dropped, so the result may be n-1 bytes).
    static QByteArray leftBytes(const QByteArray &bytes, int n);

    // The text cut where its first n Big5 bytes end, by whole characters as a
    // reader sees them (grapheme clusters: a joined emoji, a letter with its
    // marks): the head takes every character that still fits (each counts as
    // the bytes it prints as, a code point without a Big5 form as one '?'), the
    // rest all that follows, so head + rest is the text and each character
    // prints once. used: the head's width in bytes.
    struct Split {
        QString head, rest;
        int used = 0;
    };
    static Split splitBytes(const QString &text, int n);
    static QString leftBytes(const QString &text, int n) { return splitBytes(text, n).head; }

    // The text cut after n characters as a reader sees them (grapheme clusters),
    // or sooner where those would print wider than maxBytes (a joined emoji
    // prints as several '?'); the head keeps at least the first character.
    static Split splitChars(const QString &text, int n, int maxBytes = INT_MAX);

    // What a user typed, in lines of at most width Big5 bytes as a form prints
    // it. A line ends only between whole characters (as splitBytes counts them),
    // after a blank, a separator (/ , - : ; …) or beside an East-Asian character
    // where it can, else anywhere but inside a number, else between any two
    // characters; blanks at a break are dropped. A line end in the text starts a
    // new line as the text has it; another control character prints as a blank.
    // The lines a break makes start with indent blanks. The text's first keep positions are the
    // form's own (a caption and an amount) and stay whole on the first line,
    // however wide. Always at least one line; a text that fits is one line as it is.
    static QStringList wrap(const QString &text, int width, int indent = 0, qsizetype keep = 0);

    // Length of the longest prefix of bytes that ends on a character boundary.
    static int completePrefix(const QByteArray &bytes);
};

} // namespace qv
