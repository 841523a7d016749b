#pragma once
// SQL literals and date conversions of the base module: values go into SQL
// text as quoted literals, dates move between the stored form "YYYY/MM/DD"
// and the display forms of the Calendar / DateSep settings.

#include "Formats.h"

#include <QString>
#include <QVariant>

namespace qv {

// Text literal: apostrophes doubled, blanks around removed, enclosed in "'".
// Null gives "''"; a number gives its text between apostrophes.
QVariant QuotVar(const QVariant &pvValue);
QString QuotStr(const QVariant &pvValue);

// Date literal "YYYY/MM/DD hh:mm:ss" between gBase.gsDateQuote characters, or
// TO_DATE(...) when the quote setting is "TO_DATE" or the provider is
// "MSDAORA"; "NULL" when the value is no date.
QString QuotDate(const QVariant &pvDate, const QString &pvProvider = {});

// "YYMMDD" / "YYYYMMDD" with gBase.gsDateSep inserted; a text that already
// holds the separator is returned as it is; other lengths give "".
QString dateAddSep(const QVariant &psDate);

// A date for display in the given format (gBase.gsCalendar when omitted):
// "CCMMDD", "YYYY/MM", "YYMMDD", "CC/MM/DD", "YYYY/MM/DD", "YY/MM/DD"; any
// other format is used as a date pattern where "CC" is the ROC year.
QString DBDateDisp(const QVariant &pvDate, const QString &pvFormat = {});

// A typed date (in the gBase.gsCalendar style) in its stored form, or "".
QString DBDateSave(const QString &psDate);

// A date typed into a date box: under the "CC/MM/DD" calendar the typed text
// goes through DBDateSave first (so ROC years are read), then ToDate; other
// calendars read it with ToDate. An invalid QDateTime when it is no date.
QDateTime InputDate(const QString &psDate);

// Republic-of-China date "yy/MM/DD" (year - 1911, at least two digits) of
// today or of the given date.
QString ROCDate8();
QString ROCDate8(const QVariant &pvDate);

// The weekday character ("一" .. "六", "日"), or "" when the value is no date.
QString CWeekDay(const QVariant &pvDate);

// The Republic-of-China year of a Gregorian year, at least two digits.
QString rocYear(int year);

} // namespace qv
