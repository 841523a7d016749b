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
// ("C/N:XXXX-XXXX-XXXX-4444 12/28"). A card number is 13-19 digits written as
// cards are: one run, or groups 4-4-4-(1..7), 4-4-4-4-(1..3), 4-6-5, 4-6-4,
// 8-8 or any other grouping that passes the check digit, parted by any run of
// marks that are no letter or digit (blanks, dashes, dots, slashes, commas,
// line breaks, characters that show nothing), mixed; a run that touches
// another digit is none. A reading that passes the check digit comes first;
// where two that pass overlap, the digits of both are hidden (a figure's as
// X). A line break inside a masked card is kept after its mask. A text with no
// card (a phone number, a date, a tax number and an amount) keeps every
// figure. Every text a user typed is printed and written through this, each
// text on its own before texts are joined.
QString MaskCardText(const QString &psText);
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
