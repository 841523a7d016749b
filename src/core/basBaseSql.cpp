/*
 * Builds SQL literals from values and converts dates between the stored "YYYY/MM/DD" text, display
 * styles and ROC forms (year minus 1911). The conversions read the shared gBase settings
 * gsCalendar, gsDateSep and gsDateQuote at each call, so a change to them takes effect on the next
 * call. Most public conversions catch std::exception, report it through ShowError (LogError for
 * the weekday) and return an empty result, so callers test for "" rather than catch. DBDateSave
 * and InputDate go from typed text to the stored form; DBDateDisp and ROCDate8 go the other way.
 */
#include "basBaseSql.h"

#include "basBase.h"
#include "Formats.h"
#include "platform/Clock.h"

namespace qv {
namespace {

// Message paired with errTypeMismatch when ROCDate8 gets a value that is no date.
const QString kTypeMismatch = QStringLiteral("Type mismatch");

// Blanks only, as the classic Trim: tabs and line ends stay part of the value.
QString trimBlanks(const QString &s)
{
    // Both indices move inward over U+0020 only; an empty or all-blank text ends with b == e and
    // yields an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

QString quoteText(const QVariant &v)
{
    QString s = ToText(v);
    s.replace(u'\'', QStringLiteral("''"));
    // Only the inner text is trimmed, after the apostrophes are doubled, so " O'Neil " gives
    // 'O''Neil'.
    return u'\'' + trimBlanks(s) + u'\'';
}

QString sepDate(const QString &y, const QDate &d, const QString &sep)
{
    // Month and day always get two digits: "113", the date 2024-03-05 and "/" give "113/03/05".
    return y + sep + Format(d.month(), QStringLiteral("00")) + sep + Format(d.day(), QStringLiteral("00"));
}

bool allDigits(const QString &s)
{
    // Empty text counts as not numeric; only ASCII 0-9 pass, so full-width digits are refused.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

// 2024 gives "113" and 1999 gives "88"; the "00" format pads years before 1921 to two digits.
QString rocYear(int year) { return Format(year - 1911, QStringLiteral("00")); }

QVariant QuotVar(const QVariant &pvValue) { return QVariant(quoteText(pvValue)); }

QString QuotStr(const QVariant &pvValue) { return quoteText(pvValue); }

QString QuotDate(const QVariant &pvDate, const QString &pvProvider)
{
    try {
        const QDateTime dt = ToDate(pvDate);
        if (!dt.isValid())
            return QStringLiteral("NULL");
        const QString text = Format(dt, QStringLiteral("YYYY/MM/DD hh:mm:ss"));
        // The Oracle form is chosen when either the global quote setting or the caller's provider
        // asks for it; otherwise gsDateQuote is put on both sides of the text.
        if (gBase.gsDateQuote == QLatin1String("TO_DATE") || pvProvider == QLatin1String("MSDAORA"))
            return QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        return gBase.gsDateQuote + text + gBase.gsDateQuote;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("QuotDate"), e);
        // An empty result, not "NULL", marks a conversion error.
        return {};
    }
}

QString dateAddSep(const QVariant &psDate)
{
    try {
        if (!psDate.isValid() || psDate.isNull())
            return {};
        const QString s = psDate.toString();
        const QString &sep = gBase.gsDateSep;
        // Text that already holds the separator is passed through without any check of its digits.
        if (s.contains(sep))
            return s;
        if (s.size() == 6)
            return s.left(2) + sep + s.mid(2, 2) + sep + s.right(2);
        if (s.size() == 8)
            return s.left(4) + sep + s.mid(4, 2) + sep + s.right(2);
        return {};
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("dateAddSep"), e);
        return {};
    }
}

QString DBDateDisp(const QVariant &pvDate, const QString &pvFormat)
{
    try {
        const QDateTime dt = ToDate(pvDate);
        if (!dt.isValid())
            return {};
        const QDate d = dt.date();
        // An empty pvFormat falls back to the calendar setting, so the same date shows differently
        // when gsCalendar changes.
        const QString fmt = pvFormat.isEmpty() ? gBase.gsCalendar : pvFormat;
        const QString &sep = gBase.gsDateSep;
        if (fmt == QLatin1String("CCMMDD"))
            return sepDate(rocYear(d.year()), d, {});
        if (fmt == QLatin1String("YYYY/MM"))
            return Format(d, QStringLiteral("yyyy/mm"));
        if (fmt == QLatin1String("YYMMDD"))
            return Format(d, QStringLiteral("yymmdd"));
        if (fmt == QLatin1String("CC/MM/DD"))
            return sepDate(rocYear(d.year()), d, sep);
        if (fmt == QLatin1String("YYYY/MM/DD"))
            return sepDate(Format(d.year(), QStringLiteral("0000")), d, sep);
        if (fmt == QLatin1String("YY/MM/DD"))
            return sepDate(Format(d, QStringLiteral("yy")), d, sep);
        // Any other style is a date pattern; "CC" in it stands for the ROC year.
        QString pattern = fmt;
        // The ROC year is put in double quotes inside the pattern; "CC.MM" for 2024 becomes
        // "\"113\".MM" before Format reads it.
        pattern.replace(QStringLiteral("CC"), u'"' + rocYear(d.year()) + u'"');
        // The time is set to midnight, so any time part of the input is dropped.
        return Format(QDateTime(d, QTime(0, 0)), pattern);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("DBDateDisp"), e);
        return {};
    }
}

QString DBDateSave(const QString &psDate)
{
    try {
        const QString s = psDate.trimmed();
        const QString &cal = gBase.gsCalendar;
        if (cal == QLatin1String("CC/MM/DD")) {
            // Two-digit ROC years up to 2010, three digits from 2011 on.
            if (s.size() != 8 && s.size() != 9)
                return {};
            // The year is whatever comes before the last six characters: "99/12/31" gives 99, so
            // "2010/12/31"; "100/01/05" gives 100, so "2011/01/05".
            const QString yearText = s.left(s.size() - 6);
            if (!allDigits(yearText))
                return {};
            const QString text = QString::number(yearText.toInt() + 1911) + u'/' + s.mid(s.size() - 5, 2) + u'/' + s.right(2);
            // IsDate turns impossible results such as month 13 into "".
            return IsDate(text) ? text : QString();
        }
        if (cal == QLatin1String("YYYY/MM/DD"))
            return s.size() == 10 && IsDate(s) ? s : QString();
        // Other calendars take the text as a two-digit-year form: "24/03/05" becomes "2024/03/05"
        // before IsDate judges it.
        const QString text = QStringLiteral("20") + s;
        return IsDate(text) ? text : QString();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("DBDateSave"), e);
        return {};
    }
}

QDateTime InputDate(const QString &psDate)
{
    if (gBase.gsCalendar == QLatin1String("CC/MM/DD")) {
        // Under the ROC calendar the text is first turned into its stored Gregorian form; if that
        // gives "" it is still tried as typed.
        const QString stored = DBDateSave(psDate);
        if (!stored.isEmpty())
            return ToDate(stored);
    }
    return ToDate(psDate.trimmed());
}

QString ROCDate8() { return ROCDate8(QVariant(Clock::today())); }

QString ROCDate8(const QVariant &pvDate)
{
    try {
        const QDateTime dt = ToDate(pvDate);
        // A value that is no date raises the type mismatch error.
        if (!dt.isValid())
            throw AppError(errTypeMismatch, kTypeMismatch);
        // The date 2024-03-05 gives "113/03/05".
        return rocYear(dt.date().year()) + u'/' + Format(dt, QStringLiteral("MM/DD"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("ROCDate8"), e);
        return {};
    }
}

QString CWeekDay(const QVariant &pvDate)
{
    try {
        const QDateTime dt = ToDate(pvDate);
        if (!dt.isValid())
            return {};
        static const QString names[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                        QStringLiteral("日")};
        // Qt numbers Monday 1 to Sunday 7, so Sunday takes the last slot of the table.
        return names[dt.date().dayOfWeek() - 1];
    } catch (const std::exception &e) {
        // This error is logged rather than shown to the user.
        LogError(QStringLiteral("basBase_CWeekDay"), e);
        return {};
    }
}

} // namespace qv
