#pragma once
// Where a line of text may end. Lines end only between whole characters as a
// reader sees them (grapheme clusters): an emoji joined by zero-width joiners,
// a character with its variation selector or combining marks, a flag of two
// regional indicators, a CR LF pair each stay one character.

#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

// Where each character of s starts, then s.size(): the places a line may end.
QList<qsizetype> graphemeBounds(QStringView s);
// The end of the character that starts at i (i < s.size()).
qsizetype graphemeEnd(QStringView s, qsizetype i);
// The number of characters of s.
qsizetype graphemeCount(QStringView s);
// s without its last character (empty stays empty).
QString chopGrapheme(const QString &s);

// The characters of s from its start, found a piece at a time: a reader that
// stops after a line's worth of a long text pays for that line only.
class GraphemeWalk {
public:
    explicit GraphemeWalk(QStringView s, qsizetype piece = 64) : m_s(s), m_piece(qMax<qsizetype>(piece, 2)) {}
    // The end of the character that starts at i: 0 or an end this walk gave, in order.
    qsizetype endOf(qsizetype i);

private:
    QStringView m_s;
    qsizetype m_piece;
    QList<qsizetype> m_bounds; // the bounds found in the last piece, in positions of s
    qsizetype m_k = 0;
};

// Where a line of text may end: the characters of s that go on the line when it
// is broken before position i (0 < i < size). Blanks, separators after which a
// line may end (- / , : ; | ~ ) ]), a bracket that opens a part, East-Asian
// characters; never inside a run of digits, a thousands group, a date or a time.
// i is a character boundary (see graphemeBounds).
bool canBreakBefore(QStringView s, qsizetype i);
// A break before i would cut a number: inside a run of digits, between a digit and
// the , . / : that joins it to the next digit, after a sign, before % or 元.
bool cutsNumber(QStringView s, qsizetype i);

// A digit for the break rules: the full-width ones (０-９) too.
bool isDigitChar(QChar c);
// The character starting at i, a surrogate pair joined.
char32_t charAt(QStringView s, qsizetype i);
// True for characters that the fixed rule counts one em wide (double-byte in Big5).
bool isWideChar(char32_t c);

} // namespace qv
