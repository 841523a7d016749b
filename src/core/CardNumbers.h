#pragma once
// The card numbers in a text as people type them, and the figures beside
// them that might be part of one: what the mask of a printed or written text
// hides (MaskCardText).

#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

// How a masked card begins; its last four digits follow.
inline constexpr QStringView kCardMaskHead = u"XXXX-XXXX-XXXX-";

// A stretch of text the mask hides: a card number from its first digit to its
// last, shown as "XXXX-XXXX-XXXX-" and its last four digits; or, with no last
// four, a figure that might be the rest of a card, each of its digits an X.
struct CardNumber {
    qsizetype start = -1, end = -1;
    QString lastFour;
    bool passes = false;     // the card passes the check digit
    bool fourHidden = false; // its last four are not shown either: they might be another reading's middle
    // Where a longer reading of the card goes on past its last four (a group
    // hidden with it, each digit an X): the end of those four, else -1.
    qsizetype tailFrom = -1;
};

// Whether the character ends a line (CR, LF, VT, FF, NEL, the line and
// paragraph separators): one typed inside a card still ends its line.
bool IsLineBreak(QChar c);

// The card numbers in the text and the figures hidden beside them, in order,
// none overlapping.
QList<CardNumber> CardNumbersIn(const QString &text);

} // namespace qv
