#pragma once
// Value conversions the whole system leans on: the leading number of a text
// (Val), reading a value as a date (IsDate/ToDate) and the classic format
// patterns for numbers, dates and texts (Format, FormatAmt).

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv {

// The number a text starts with: blanks, tabs and line ends anywhere are
// skipped, then an optional sign, digits, a decimal point and an exponent
// (E or D) are read up to the first other character. "&H1F" and "&O17" read
// hexadecimal and octal. Nothing readable gives 0. A number is returned as
// it is; a null value gives 0.
double Val(const QVariant &pvText);

// A date value or a text that reads as a date. Accepted texts (blanks around
// are ignored): a four-digit year, month and day of one or two digits with
// the same separator "/", "-" or "." between them, optionally followed by a
// time "h:mm", "h:mm:ss" or "h:mm:ss.fff" after blanks or a "T". The day must
// exist in its month (2024/02/30 is no date); years run from 1000 to 9999.
// Anything else — two-digit years, packed digits, a time alone — is no date.
bool IsDate(const QVariant &pvValue);
// The value as a local date and time; an invalid QDateTime when it is no date.
// A QDate gives midnight of that day.
QDateTime ToDate(const QVariant &pvValue);

// The general text of a value: numbers with up to 15 significant digits
// ("12.5", "1E+20"), booleans "True"/"False", dates "YYYY/MM/DD" with
// " hh:mm:ss" when there is a time of day, null as "".
QString ToText(const QVariant &pvValue);

// Formats a value with a classic pattern.
// - Number patterns: "0" digit or zero, "#" digit or nothing, "." decimal
//   point, "," between digit places groups thousands (right before the
//   decimal point or at the end it divides by 1000), "%" multiplies by 100,
//   "\x" and "..." literals, up to three sections "positive;negative;zero".
//   Rounding is half away from zero on the decimal digits (2.675 -> 2.68);
//   a negative value that rounds to zero shows no sign.
// - Date patterns (letters in any case): yyyy yy y, m mm mmm mmmm (minutes
//   right after an hour or before seconds: "hh:mm", "mm:ss", "HHMM"), d dd
//   ddd dddd, h hh (24-hour unless AM/PM or A/P is in the pattern), n nn,
//   s ss, w, ww, q; every other character is literal.
// - Text patterns: "@" a character or a blank, "&" a character or nothing,
//   filled from the right ("@@@@@@@@" right-aligns in 8), "!" fills from the
//   left, "<" lower case, ">" upper case.
// A time of day alone ("20:55:57", a QTime) formats with a date pattern as
// that time on day zero.
// A text that does not read as what the pattern needs (no number, no date)
// is returned unchanged; null gives "". An empty pattern gives ToText.
QString Format(const QVariant &pvValue, const QString &psPattern = {});

// An amount with the amount format setting (gBase.gsAmtFmt, "#,##0" when empty).
QString FormatAmt(const QVariant &pvValue);

} // namespace qv
