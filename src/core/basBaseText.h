#pragma once
// Fixed-width fields counted in Big5 bytes, path parts, existence tests for
// folders, files and printer ports, a blocking pause and starting a program
// and waiting for its end.

#include <QString>
#include <QVariant>

namespace qv {

// The text in a field of exactly pnWidth Big5 bytes: left-aligned with blanks
// (PadRightB), right-aligned with blanks (PadLeftB) or with "0" (PadLeftZeroB).
// A longer text is cut to the width; when the cut falls inside a double-byte
// character a blank takes that character's place, so the field keeps its
// width. Null gives the full field of fill characters; a negative width "".
QString PadRightB(const QVariant &psText, int pnWidth);
QString PadLeftB(const QVariant &psText, int pnWidth);
QString PadLeftZeroB(const QVariant &psText, int pnWidth);

// A text as it may be printed: each card number in it shows as
// "XXXX-XXXX-XXXX-" and its own last four digits, everything else as written
// ("C/N:XXXX-XXXX-XXXX-7748 18:30"). A card number is one an issuer issues: a
// brand's prefix in a length that brand issues (Visa 4 in 13, 16 or 19
// digits; Mastercard 51-55, 2221-2720 in 16; American Express 34, 37 in 15;
// JCB 3528-3589, UnionPay 62 and 8100-8171, Diners 300-305, 36, 38, 39 and
// Discover 6011, 644-649, 65 in their lengths up to 19), passing the check
// digit, or typed in its length's usual grouping (4-4-4-4, 4-6-5, 4-6-4,
// 4-4-4-4-3, unbroken) and failing it by a slip. Its groups may be parted by
// any run of marks that are no letter, digit or sign (blanks, dashes, dots,
// slashes, commas, line breaks); a sign (+ : ( ) # $) parts a card from a
// figure, never one group from the next. The characters that draw nothing
// (zero-width spaces, joiners, the byte-order mark) are left out first, as
// the printed page and every file leave them out; typed inside a card's
// digits they hide nothing. Of two overlapping readings the surer (one kind
// of mark before a line break before mixed marks; its length's usual
// grouping before fours before any other) is the card and a figure beside it
// prints as written; where neither is surer, what the other reaches into is
// hidden as X. A 16-digit card before a short figure ("6桌", "59,770元")
// shows its own four, the figure as typed or as X where the longer reading
// passes too. A line break inside a masked card is kept after its mask. A
// text with no card (phones, dates, tax numbers, amounts) keeps every
// figure. Every text a user typed is printed and written through this, each
// text on its own before texts are joined.
QString MaskCardText(const QString &psText);
// The text with every psWord taken out ("外帶" from an item remark), masked
// whole as it prints: a card typed around the word is one card once it is
// out, and cards typed on either side of it are each masked on their own.
QString MaskCardTextWithout(const QString &psText, const QString &psWord);
// The last four digits of the first card number in the text that passes the
// check digit, else of the first card; "" when it holds none.
QString CardLastFour(const QString &psText);

// The text with the Latin letters a-z in capitals; every other character
// (Chinese, Greek, full-width letters) as it is, so its Big5 bytes stay.
QString UpperLatin(const QString &psText);

// Folder part (before the last "\" or "/") and file part (after it).
// A path without separator has no folder part ("") and is its own file part.
QString GetPath(const QString &psPath);
QString GetFileName(const QString &psPath);

// True when the path names an existing folder / an existing file that is not
// a folder. "\" counts as "/"; any failure gives false.
bool DirExists(const QString &psPath);
bool FileExists(const QString &psPath);

// The path ending with the separator; "" stays "".
QString AddPathSep(const QString &psPath, const QString &psSep = QStringLiteral("/"));

// The device node behind a printer or serial port name (LPTn, COMn, case and
// a trailing ":" ignored): settings file section PARAM, key of the port name
// (LPT1=/dev/usb/lp0), else /dev/lp(n-1) or /dev/ttyS(n-1). "" for other names.
QString PortDevice(const QString &psPort);

// LPTn / COMn: true when the port's device can be opened for writing (opened
// without blocking and closed again). Any other name is taken as ready.
bool IsPortReady(const QString &psPort);

// Suspends the thread (no events run meanwhile) for seconds, to the millisecond.
// Waits that must keep the window alive wait on an event loop instead.
void Delay(float pnSeconds);

// Starts the command line (program and arguments split like a shell would,
// but never run through one) and waits for its end while events keep running.
// Returns the exit code; a program that cannot be started gives a negative
// number at once (errFileNotFound moved into the object-error range), one that
// ends by a signal gives a negative number too. The window style (0..6, default
// 6) is only a hint to the started program here.
int ShellWait(const QString &psCommandLine, int pnWindowStyle = 6);

} // namespace qv
