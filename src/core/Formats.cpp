/*
 * Converts report values between numbers, dates and text, and applies classic format patterns to
 * them. Format picks a path with patternKind, which classifies the whole pattern as number, date
 * or text by the characters outside literals. Each path then tokenizes the pattern and fills it
 * with the value. Numbers go through Dec, a decimal-digit form, so that scaling by 100 or 1000 and
 * rounding act on the digits ToText would show. Dates and numbers meet through serial day numbers
 * counted from kSerialBase. ToDate and ToText are also used inside the formatters, and FormatAmt
 * reads gBase.gsAmtFmt.
 */
#include "Formats.h"

#include "Globals.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv {
namespace {

// ---------------------------------------------------------------- values

bool isNumberType(const QVariant &v)
{
    // Bool is not counted as a number here; Val, toDec and ToText each handle it in their own
    // branch.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const QVariant &v)
{
    // Char, SChar and UChar count as integers, so they take the exact digit path in toDec and
    // ToText.
    return isNumberType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

bool isDateType(const QVariant &v)
{
    // QTime is not a date type; only timeOnlyToDate turns it into a date.
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Days since 1899-12-30, the classic serial date number.
const QDate kSerialBase(1899, 12, 30);

// Non-finite serials and those beyond 3,000,000 days either way give an invalid QDateTime, so
// Format falls back to other readings. For example, 45000.5 gives day 45000 at 12:00, since 0.5 ×
// 86,400,000 ms is noon.
QDateTime serialToDate(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return {};
    // floor rather than truncation keeps the fraction a time of day for negative serials. For
    // -0.25, days is -1 and the fraction is 0.75, which gives 1899-12-29 18:00.
    const double days = std::floor(serial);
    const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    return QDateTime(kSerialBase.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

double dateToSerial(const QDateTime &dt)
{
    // Only the date and the time of day count; the time zone of dt plays no part. For example,
    // 1900-01-01 12:00 gives 2 + 0.5 = 2.5.
    const double days = double(kSerialBase.daysTo(dt.date()));
    return days + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

// ------------------------------------------------------- decimal numbers

// A number as decimal digits, so that rounding works on what the operator
// sees rather than on the binary approximation (2.675 rounds to 2.68).
struct Dec {
    // neg is kept apart from the digits, so a Dec with neg set and no nonzero digit is still zero
    // for isZero and generalNumber.
    bool neg = false;
    QString intPart; // no leading zeros; empty for 0
    QString frac;    // no trailing zeros

    // Every digit is checked instead of relying on normalize having run, so "000" and "" both
    // count as zero.
    bool isZero() const
    {
        for (QChar c : intPart)
            if (c != u'0') return false;
        for (QChar c : frac)
            if (c != u'0') return false;
        return true;
    }
    // Restores the rule that intPart has no leading zeros and frac no trailing zeros. Every
    // routine that changes the digits calls it last.
    void normalize()
    {
        qsizetype i = 0;
        while (i < intPart.size() && intPart[i] == u'0') ++i;
        intPart.remove(0, i);
        while (!frac.isEmpty() && frac.back() == u'0') frac.chop(1);
    }
    // Multiplies by 10^k.
    void shift(int k)
    {
        // The decimal point is moved inside the joined digit string and padded with zeros on
        // either side. For "12.34" with k=-3, pos is -1, so one zero is prepended and the result
        // is intPart "" and frac "01234", which is 0.01234. With k=3, one zero is appended, giving
        // 12340.
        QString all = intPart + frac;
        qsizetype pos = intPart.size() + k;
        if (pos < 0) {
            all.prepend(QString(-pos, u'0'));
            pos = 0;
        }
        if (pos > all.size())
            all.append(QString(pos - all.size(), u'0'));
        intPart = all.left(pos);
        frac = all.mid(pos);
        normalize();
    }
    // Rounds to k decimals, half away from zero.
    void round(int k)
    {
        // Nothing to do when there are already k decimals or fewer; the frac text is not padded
        // here.
        if (frac.size() <= k)
            return;
        // Only the first dropped digit decides. The digits come from a text of at most 15
        // significant digits, so 2.675 has frac "675" and rounds up rather than following its
        // binary value.
        const bool up = frac[k] >= u'5';
        frac.truncate(k);
        if (up) {
            QString all = intPart + frac;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran past every digit. For 9.996 rounded to 2, "999" becomes "000" and then
            // "1000", so intPart is "10" and frac "00", which normalize empties.
            if (i < 0)
                all.prepend(u'1');
            // all keeps exactly k fraction digits here, so its last k characters are the fraction.
            // With k=0 and 0.5, all is "" and becomes "1", so the result is 1.
            intPart = all.left(all.size() - k);
            frac = all.right(k);
        }
        normalize();
    }
};

// Builds the Dec from a 15-significant-digit scientific text. For 2.675 that text is
// "2.67500000000000e+00", so digits is "267500000000000" and e is 0, giving intPart "2" and frac
// "675" after normalize.
Dec decFromDouble(double v)
{
    Dec d;
    // -0.0 has its sign bit set but is not marked negative, so it never shows as "-0".
    d.neg = std::signbit(v) && v != 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v)); // 15 significant digits, as the classic runtime shows
    const QString s = QString::fromLatin1(buf);
    const qsizetype ePos = s.indexOf(u'e');
    // The leading digit and the digits after the point are joined, dropping the point; e is the
    // power of ten of the first digit.
    const QString digits = s.left(1) + s.mid(2, ePos - 2);
    const int e = s.mid(ePos + 1).toInt();
    if (e >= 0) {
        if (digits.size() <= e + 1) {
            d.intPart = digits + QString(e + 1 - digits.size(), u'0');
        } else {
            d.intPart = digits.left(e + 1);
            d.frac = digits.mid(e + 1);
        }
    } else {
        // A negative exponent puts -e-1 zeros before the digits. For 0.001, e is -3, so frac is
        // "00" followed by the digits, which normalizes to "001".
        d.frac = QString(-e - 1, u'0') + digits;
    }
    d.normalize();
    return d;
}

const QRegularExpression &numericTextRe()
{
    // The groups are the sign, the integer digits (commas allowed after the first digit), the
    // fraction and the exponent, which takes E or D. Blanks may sit around the whole text and
    // between the sign and the digits.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([+-])?\s*(\d[\d,]*)?(?:\.(\d*))?(?:[eEdD]([+-]?\d+))?\s*$)"));
    return re;
}

// A text that is a number ("1,234.5", " -3 ", "1E3"); false for anything else.
bool decFromText(const QString &text, Dec &d)
{
    const auto m = numericTextRe().match(text);
    if (!m.hasMatch())
        return false;
    QString intPart = m.captured(2);
    const QString frac = m.captured(3);
    // The pattern also matches "", "." and "-", which have no digits at all; these are rejected
    // here.
    if (intPart.isEmpty() && frac.isEmpty())
        return false;
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
    intPart.remove(u',');
    d = Dec{};
    d.neg = m.captured(1) == QLatin1String("-");
    d.intPart = intPart;
    d.frac = frac;
    d.normalize();
    if (m.hasCaptured(4)) {
        bool ok = false;
        const int e = m.captured(4).toInt(&ok);
        // Exponents beyond ±400 are refused, which bounds the zero padding shift would add.
        if (!ok || std::abs(e) > 400)
            return false;
        d.shift(e);
    }
    return true;
}

// The value as a decimal number; false when it is none.
bool toDec(const QVariant &v, Dec &d)
{
    // Integers go through their decimal text instead of double, so 64-bit values keep all their
    // digits.
    if (isIntegerType(v)) {
        d = Dec{};
        // The unsigned types use an unsigned conversion, so values above the signed 64-bit range
        // are not wrapped.
        QString s = v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong
                        ? QString::number(v.toULongLong())
                        : QString::number(v.toLongLong());
        if (s.startsWith(u'-')) {
            d.neg = true;
            s.remove(0, 1);
        }
        d.intPart = s;
        d.normalize();
        return true;
    }
    if (isNumberType(v)) {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return false;
        d = decFromDouble(x);
        return true;
    }
    // true reads as -1, matching Val, and false as 0.
    if (v.typeId() == QMetaType::Bool) {
        d = Dec{};
        d.neg = v.toBool();
        d.intPart = v.toBool() ? QStringLiteral("1") : QString();
        return true;
    }
    // A date reads as its serial day number, so a number pattern on a date shows its day count and
    // time fraction.
    if (isDateType(v)) {
        const QDateTime dt = ToDate(v);
        if (!dt.isValid())
            return false;
        d = decFromDouble(dateToSerial(dt));
        return true;
    }
    // Texts must match numericTextRe in full, so "12abc" is no number here even though Val reads
    // 12 from it.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return decFromText(v.toString(), d);
    return false;
}

QString generalNumber(const Dec &d)
{
    if (d.isZero())
        return QStringLiteral("0");
    // A value below 1 gets a leading "0", as in "0.5"; a zero value returns "0" before this point,
    // without a sign.
    QString s = d.intPart.isEmpty() ? QStringLiteral("0") : d.intPart;
    if (!d.frac.isEmpty())
        s += u'.' + d.frac;
    return d.neg ? u'-' + s : s;
}

QString generalDouble(double x)
{
    // Magnitudes from 1e-5 up to but excluding 1e15 print as plain decimals. Outside that range,
    // and apart from zero, %g with 15 digits and upper case gives forms such as "1E+20".
    if (std::fabs(x) < 1e15 && std::fabs(x) >= 1e-5)
        return generalNumber(decFromDouble(x));
    if (x == 0.0)
        return QStringLiteral("0");
    return QString::number(x, 'g', 15).toUpper();
}

// ------------------------------------------------------ pattern sections

// Splits "pos;neg;zero" at semicolons outside quotes and escapes.
QStringList splitSections(const QString &pattern)
{
    // The quote characters and escape pairs stay in the section text; only the splitting ignores
    // what they enclose. The result always has at least one section, and "0;" gives two, the
    // second empty.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        } else if (c == u';' && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Reads a literal at i ("\x" or "..."); true when one was read.
bool readLiteral(const QString &p, qsizetype &i, QString &lit)
{
    // A trailing backslash reads as an empty literal; i then passes the end, which every caller's
    // loop condition tolerates.
    if (p[i] == u'\\') {
        if (i + 1 < p.size())
            lit = p[i + 1];
        i += 2;
        return true;
    }
    // An unclosed quote takes the rest of the pattern as its literal.
    if (p[i] == u'"') {
        const qsizetype end = p.indexOf(u'"', i + 1);
        lit = p.mid(i + 1, end < 0 ? -1 : end - i - 1);
        i = end < 0 ? p.size() : end + 1;
        return true;
    }
    return false;
}

enum class PatternKind { Number, Date, Text };

bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'y': case 'm': case 'd': case 'h': case 'n': case 's': case 'w': case 'q': case 'c':
        return true;
    default:
        return false;
    }
}

// Literals are skipped first, so "0 \d" is a number pattern. Any "@" or "&" makes the whole
// pattern text; otherwise any "0" or "#" makes it a number; otherwise any date letter makes it a
// date. A pattern with none of these counts as a number.
PatternKind patternKind(const QString &p)
{
    bool digits = false, dates = false, texts = false;
    for (qsizetype i = 0; i < p.size();) {
        QString lit;
        if (readLiteral(p, i, lit))
            continue;
        const QChar c = p[i];
        if (c == u'@' || c == u'&')
            texts = true;
        else if (c == u'0' || c == u'#')
            digits = true;
        else if (isDateLetter(c) || p.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0)
            dates = true;
        ++i;
    }
    if (texts)
        return PatternKind::Text;
    if (digits || !dates)
        return PatternKind::Number;
    return PatternKind::Date;
}

// --------------------------------------------------------------- numbers

struct NumTok {
    // Every comma starts as Lit, and the role loop below may turn it into Group or Scale.
    enum Kind { Lit, Zero, Hash, Point, Group, Scale, Percent } kind;
    QString text;
};

// Formats |d| with one section; roundedZero tells whether nothing but zeros shows.
QString formatNumberSection(Dec d, const QString &sec, bool &roundedZero)
{
    // Works on the magnitude alone; the sign is handled by formatNumber. For 1234.5 with
    // "#,##0.00", the comma becomes Group, the integer places are "#","#","#","0" and two fraction
    // places follow, so the result is "1,234.50".
    QList<NumTok> toks;
    bool seenPoint = false;
    for (qsizetype i = 0; i < sec.size();) {
        QString lit;
        if (readLiteral(sec, i, lit)) {
            toks.append({NumTok::Lit, lit});
            continue;
        }
        // Only the first "." is the decimal point; any later one is an ordinary literal.
        const QChar c = sec[i++];
        if (c == u'0') toks.append({NumTok::Zero, QString()});
        else if (c == u'#') toks.append({NumTok::Hash, QString()});
        else if (c == u'.' && !seenPoint) { toks.append({NumTok::Point, QString()}); seenPoint = true; }
        else if (c == u',') toks.append({NumTok::Lit, QStringLiteral(",")}); // role decided below
        else if (c == u'%') toks.append({NumTok::Percent, QStringLiteral("%")});
        else toks.append({NumTok::Lit, QString(c)});
    }

    qsizetype pointIdx = -1;
    for (qsizetype t = 0; t < toks.size(); ++t)
        if (toks[t].kind == NumTok::Point) { pointIdx = t; break; }
    const qsizetype intEnd = pointIdx < 0 ? toks.size() : pointIdx;
    auto isPh = [&](qsizetype t) { return toks[t].kind == NumTok::Zero || toks[t].kind == NumTok::Hash; };

    QList<qsizetype> intPh, fracPh;
    for (qsizetype t = 0; t < toks.size(); ++t) {
        if (isPh(t))
            (t < intEnd ? intPh : fracPh).append(t);
    }

    // A comma between digit places groups thousands; after the last one it scales by 1000.
    bool grouping = false;
    int scale = 0, percent = 0;
    for (qsizetype t = 0; t < toks.size(); ++t) {
        if (toks[t].kind == NumTok::Percent)
            ++percent;
        // Only commas before the decimal point take a role; commas after it stay literal.
        if (t >= intEnd || toks[t].kind != NumTok::Lit || toks[t].text != QLatin1String(","))
            continue;
        bool before = false, after = false;
        for (qsizetype u = 0; u < intEnd; ++u) {
            if (!isPh(u)) continue;
            (u < t ? before : after) = true;
        }
        // A comma with digit places on both sides groups thousands. One with places only before it
        // scales by 1000; "0," shows 1234567 as 1235. One with no place before it stays a literal
        // comma.
        if (before && after) { toks[t].kind = NumTok::Group; grouping = true; }
        else if (before) { toks[t].kind = NumTok::Scale; ++scale; }
    }

    // Percent signs and scaling commas combine into one shift. "0%" on 0.125 shifts by 2 to 12.5
    // and rounds to "13%".
    d.shift(2 * percent - 3 * scale);
    d.round(int(fracPh.size()));
    // This is taken after rounding, so -0.001 shown as "0.00" gets no minus sign from
    // formatNumber.
    roundedZero = d.isZero();

    QString intDigits = d.intPart;
    // Places from the first "0" up to the point must show a digit. "#0" shows zero as "0", while
    // "##" shows it as nothing, because a zero Dec has an empty intPart.
    qsizetype minDigits = 0;
    for (qsizetype j = 0; j < intPh.size(); ++j) {
        if (toks[intPh[j]].kind == NumTok::Zero) { minDigits = intPh.size() - j; break; }
    }
    if (intDigits.size() < minDigits)
        intDigits.prepend(QString(minDigits - intDigits.size(), u'0'));
    if (grouping) {
        // Commas go in every three digits from the right: "1234567" becomes "1,234,567".
        for (qsizetype k = intDigits.size() - 3; k > 0; k -= 3)
            intDigits.insert(k, u',');
    }

    // Digits go into the places from the right; the leftmost place takes what is left.
    QStringList phOut;
    for (qsizetype j = 0; j < intPh.size(); ++j)
        phOut << QString();
    if (!intPh.isEmpty()) {
        QString rest = intDigits;
        // Without grouping, each place but the leftmost takes one digit from the right, so
        // literals between places split the digits. "00-00" shows 123456 as "1234-56". With
        // grouping, the whole grouped text goes to the leftmost place.
        if (!grouping) {
            for (qsizetype j = intPh.size() - 1; j > 0 && !rest.isEmpty(); --j) {
                phOut[j] = rest.right(1);
                rest.chop(1);
            }
        }
        phOut[0] = rest;
    }

    QString fracDigits = d.frac;
    if (fracDigits.size() < fracPh.size())
        fracDigits.append(QString(fracPh.size() - fracDigits.size(), u'0'));
    // Trailing "#" fraction places that would show a zero are dropped, stopping at the first "0"
    // place or nonzero digit. "0.0#" shows 1.5 as "1.5".
    qsizetype shown = fracPh.size();
    while (shown > 0 && toks[fracPh[shown - 1]].kind == NumTok::Hash && fracDigits[shown - 1] == u'0')
        --shown;

    QString out;
    qsizetype intSeen = 0, fracSeen = 0;
    for (qsizetype t = 0; t < toks.size(); ++t) {
        switch (toks[t].kind) {
        case NumTok::Lit:
        case NumTok::Percent:
            out += toks[t].text;
            break;
        case NumTok::Group:
        case NumTok::Scale:
            break;
        case NumTok::Point:
            // A pattern such as ".00" still shows the integer part, so 12.345 gives "12.35" and
            // 0.5 gives ".50".
            if (intPh.isEmpty())
                out += intDigits; // digits before the point show even without places for them
            out += u'.';
            break;
        case NumTok::Zero:
        case NumTok::Hash:
            if (t < intEnd) {
                out += phOut[intSeen++];
            } else {
                // fracSeen advances even for places that show nothing, keeping later places on
                // their own digits.
                if (fracSeen < shown)
                    out += fracDigits[fracSeen];
                ++fracSeen;
            }
            break;
        }
    }
    return out;
}

QString formatNumber(const Dec &value, const QString &pattern)
{
    const QStringList sections = splitSections(pattern);
    Dec mag = value;
    mag.neg = false;
    // The zero section is chosen by the unrounded value, so 0.001 with "0;-0;z" still uses the
    // first section.
    if (value.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        bool z = false;
        return formatNumberSection(mag, sections[2], z);
    }
    // The negative section gets the magnitude and no sign is added, so "0;(0)" shows -5 as "(5)".
    // An empty second section falls back to the first with a "-".
    if (value.neg && sections.size() >= 2 && !sections[1].isEmpty()) {
        bool z = false;
        return formatNumberSection(mag, sections[1], z);
    }
    bool roundedZero = false;
    const QString s = formatNumberSection(mag, sections[0], roundedZero);
    return value.neg && !roundedZero ? u'-' + s : s;
}

// ----------------------------------------------------------------- dates

struct DateTok {
    enum Kind { Lit, Year4, Year2, DayOfYear, Month1, Month2, MonthAbbr, MonthName, Day1, Day2, DayAbbr,
                DayName, ShortDate, Hour1, Hour2, Minute1, Minute2, Second1, Second2, WeekDay, Week, Quarter,
                General, AmPm } kind;
    QString text; // literal text, or the AM/PM pattern as written
};

QList<DateTok> tokenizeDate(const QString &p)
{
    QList<DateTok> toks;
    for (qsizetype i = 0; i < p.size();) {
        QString lit;
        if (readLiteral(p, i, lit)) {
            toks.append({DateTok::Lit, lit});
            continue;
        }
        // AM/PM forms are matched before letter runs, since their "m" would otherwise read as a
        // month.
        if (p.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            toks.append({DateTok::AmPm, p.mid(i, 5)});
            i += 5;
            continue;
        }
        if (p.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            toks.append({DateTok::AmPm, p.mid(i, 3)});
            i += 3;
            continue;
        }
        // "AMPM" is stored as "AM/PM" so that output picks "AM" or "PM" from that text.
        if (p.mid(i, 4).compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
            toks.append({DateTok::AmPm, QStringLiteral("AM/PM")});
            i += 4;
            continue;
        }
        const QChar c = p[i].toLower();
        if (!isDateLetter(c)) {
            toks.append({DateTok::Lit, QString(p[i])});
            ++i;
            continue;
        }
        // A run of one letter in any case is one token, and its length picks the kind. Runs of
        // three or more "y" give a four-digit year, and five or more "d" the short date.
        qsizetype n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c) ++n;
        i += n;
        using K = DateTok::Kind;
        K k = K::Lit;
        switch (c.unicode()) {
        case 'y': k = n == 1 ? K::DayOfYear : n == 2 ? K::Year2 : K::Year4; break;
        case 'm': k = n == 1 ? K::Month1 : n == 2 ? K::Month2 : n == 3 ? K::MonthAbbr : K::MonthName; break;
        case 'd': k = n == 1 ? K::Day1 : n == 2 ? K::Day2 : n == 3 ? K::DayAbbr : n == 4 ? K::DayName : K::ShortDate; break;
        case 'h': k = n == 1 ? K::Hour1 : K::Hour2; break;
        case 'n': k = n == 1 ? K::Minute1 : K::Minute2; break;
        case 's': k = n == 1 ? K::Second1 : K::Second2; break;
        case 'w': k = n == 1 ? K::WeekDay : K::Week; break;
        case 'q': k = K::Quarter; break;
        case 'c': k = K::General; break;
        }
        toks.append({k, QString()});
    }
    // "m" right after an hour or right before seconds means minutes.
    auto isHour = [](DateTok::Kind k) { return k == DateTok::Hour1 || k == DateTok::Hour2; };
    auto isSecond = [](DateTok::Kind k) { return k == DateTok::Second1 || k == DateTok::Second2; };
    // Literals are skipped when looking for neighbours. In "yyyy/mm/dd hh:mm" the first "mm" stays
    // a month, while the second follows an hour and becomes minutes. Only "m" and "mm" change;
    // "mmm" always names the month.
    for (qsizetype t = 0; t < toks.size(); ++t) {
        if (toks[t].kind != DateTok::Month1 && toks[t].kind != DateTok::Month2)
            continue;
        qsizetype prev = t - 1, next = t + 1;
        while (prev >= 0 && toks[prev].kind == DateTok::Lit) --prev;
        while (next < toks.size() && toks[next].kind == DateTok::Lit) ++next;
        if ((prev >= 0 && isHour(toks[prev].kind)) || (next < toks.size() && isSecond(toks[next].kind)))
            toks[t].kind = toks[t].kind == DateTok::Month1 ? DateTok::Minute1 : DateTok::Minute2;
    }
    return toks;
}

// Pads to at least two digits: 5 gives "05".
QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString formatDate(const QDateTime &dt, const QString &pattern)
{
    const QList<DateTok> toks = tokenizeDate(pattern);
    bool twelve = false;
    for (const DateTok &t : toks)
        if (t.kind == DateTok::AmPm) twelve = true;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    // Names come from the C locale, so they do not follow the system language.
    const QLocale c = QLocale::c();
    int hour = tm.hour();
    // Any AM/PM token anywhere switches hours to 12-hour form: 0 shows as 12 and 13 as 1. The
    // AM/PM choice itself still uses the 24-hour value.
    if (twelve) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    QString out;
    for (const DateTok &t : toks) {
        switch (t.kind) {
        case DateTok::Lit: out += t.text; break;
        case DateTok::Year4: out += QString::number(d.year()).rightJustified(4, u'0'); break;
        case DateTok::Year2: out += two(d.year() % 100); break;
        case DateTok::DayOfYear: out += QString::number(d.dayOfYear()); break;
        case DateTok::Month1: out += QString::number(d.month()); break;
        case DateTok::Month2: out += two(d.month()); break;
        case DateTok::MonthAbbr: out += c.monthName(d.month(), QLocale::ShortFormat); break;
        case DateTok::MonthName: out += c.monthName(d.month(), QLocale::LongFormat); break;
        case DateTok::Day1: out += QString::number(d.day()); break;
        case DateTok::Day2: out += two(d.day()); break;
        case DateTok::DayAbbr: out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
        case DateTok::DayName: out += c.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
        case DateTok::ShortDate: out += d.toString(QStringLiteral("yyyy/MM/dd")); break;
        case DateTok::Hour1: out += QString::number(hour); break;
        case DateTok::Hour2: out += two(hour); break;
        case DateTok::Minute1: out += QString::number(tm.minute()); break;
        case DateTok::Minute2: out += two(tm.minute()); break;
        case DateTok::Second1: out += QString::number(tm.second()); break;
        case DateTok::Second2: out += two(tm.second()); break;
        // Qt numbers Monday as 1 and Sunday as 7; this gives Sunday 1 through Saturday 7.
        case DateTok::WeekDay: out += QString::number(d.dayOfWeek() % 7 + 1); break;
        case DateTok::Week: {
            // Weeks start on Sunday and the week holding January 1 is week 1. When January 1 is a
            // Wednesday, jan1 is 3, so January 5, a Sunday, gives (4+3)/7+1 = 2.
            const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7; // Sunday starts a week
            out += QString::number((d.dayOfYear() - 1 + jan1) / 7 + 1);
            break;
        }
        case DateTok::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        // The date's general text, "yyyy/MM/dd" with the time only when it is not midnight.
        case DateTok::General: out += ToText(dt); break;
        case DateTok::AmPm: {
            const bool pm = tm.hour() >= 12;
            // The letters are taken as written, so "a/p" gives "a" or "p" and "am/pm" gives "am"
            // or "pm".
            if (t.text.size() == 3) { // A/P
                const QChar ch = pm ? t.text[2] : t.text[0];
                out += ch;
            } else {
                const QString word = pm ? t.text.mid(3, 2) : t.text.left(2);
                out += word;
            }
            break;
        }
        }
    }
    return out;
}

// ----------------------------------------------------------------- texts

QString formatText(const QString &text, const QString &pattern)
{
    // ph marks a place, and blank marks "@", which shows a space when it gets no character.
    struct Tok { bool ph; bool blank; QString lit; };
    QList<Tok> toks;
    bool fromLeft = false;
    int caseMode = 0; // -1 lower, 1 upper
    for (qsizetype i = 0; i < pattern.size();) {
        QString lit;
        if (readLiteral(pattern, i, lit)) {
            toks.append({false, false, lit});
            continue;
        }
        const QChar c = pattern[i++];
        if (c == u'@') toks.append({true, true, {}});
        else if (c == u'&') toks.append({true, false, {}});
        else if (c == u'!') fromLeft = true;
        else if (c == u'<') caseMode = -1;
        else if (c == u'>') caseMode = 1;
        else toks.append({false, false, QString(c)});
    }
    // Case is applied before the text is split over the places.
    QString src = caseMode < 0 ? text.toLower() : caseMode > 0 ? text.toUpper() : text;
    QList<qsizetype> ph;
    for (qsizetype t = 0; t < toks.size(); ++t)
        if (toks[t].ph) ph.append(t);
    QStringList fill;
    for (qsizetype j = 0; j < ph.size(); ++j)
        fill << QString();
    if (!ph.isEmpty()) {
        // From the left, each place but the last takes one character and the last takes the rest.
        // "!@@@@" with "ab" gives "ab" followed by two blanks.
        if (fromLeft) {
            for (qsizetype j = 0; j < ph.size() - 1 && !src.isEmpty(); ++j) {
                fill[j] = src.left(1);
                src.remove(0, 1);
            }
            fill[ph.size() - 1] = src; // a longer text stays whole
        } else {
            // From the right, the first place takes whatever is left. "@@@@" with "ab" gives two
            // blanks then "ab", and "&&" with "abcd" gives "abcd".
            for (qsizetype j = ph.size() - 1; j > 0 && !src.isEmpty(); --j) {
                fill[j] = src.right(1);
                src.chop(1);
            }
            fill[0] = src;
        }
    }
    QString out;
    qsizetype j = 0;
    for (const Tok &t : toks) {
        if (!t.ph) {
            out += t.lit;
            continue;
        }
        const QString &f = fill[j++];
        out += f.isEmpty() && t.blank ? QStringLiteral(" ") : f;
    }
    return out;
}

const QRegularExpression &dateTextRe()
{
    // The separator is captured and back-referenced, so "2024/01-05" fails. The fraction allows up
    // to 9 digits, of which ToDate uses the first 3.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})([/.\-])(\d{1,2})\2(\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?)?\s*$)"));
    return re;
}

// A time of day alone ("12:34:56", "9:05", "20:55:57.250"): a date pattern
// still formats it, as the day-zero date with that time.
QDateTime timeOnlyToDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime) {
        const QTime t = v.toTime();
        // A QTime becomes that time on 1899-12-30, the day serial 0 stands for.
        return t.isValid() ? QDateTime(kSerialBase, t) : QDateTime();
    }
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return {};
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?\s*$)"));
    const auto m = re.match(v.toString());
    if (!m.hasMatch())
        return {};
    // The fraction is cut or padded to milliseconds: ".25" gives 250 and ".123456" gives 123.
    // Out-of-range parts such as "25:00" make an invalid time and so no date.
    const int ms = m.hasCaptured(4) ? m.captured(4).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0, ms);
    return t.isValid() ? QDateTime(kSerialBase, t) : QDateTime();
}

} // namespace

// ------------------------------------------------------------------ API

double Val(const QVariant &pvText)
{
    // Numbers come back unchanged and true reads as -1; other types read through their text.
    if (!pvText.isValid() || pvText.isNull())
        return 0;
    if (isNumberType(pvText))
        return pvText.toDouble();
    if (pvText.typeId() == QMetaType::Bool)
        return pvText.toBool() ? -1 : 0;
    QString s = pvText.toString();
    // Not a regular expression: Val runs for every cell of a report.
    s.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
    // "&H" and "&O" read digits up to the first one invalid for the base. "&H1F" gives 31, "&O19"
    // stops at 9 and gives 1, and "&H" alone gives 0. Any other letter after "&" falls to the
    // decimal reading, which finds no digit and gives 0.
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            qsizetype i = 2;
            double v = 0;
            for (; i < s.size(); ++i) {
                const int digit = s[i].isDigit() ? s[i].digitValue()
                                  : (base == 16 && s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F')
                                      ? s[i].toUpper().unicode() - 'A' + 10
                                      : -1;
                if (digit < 0 || digit >= base)
                    break;
                v = v * base + digit;
            }
            return v;
        }
    }
    // Longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    QByteArray num;
    // Only the four characters removed above are skipped, so "1 2 3" reads as 123, but other
    // blanks end the number.
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        num += char(s[i++].unicode());
    bool anyDigit = false;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') { num += char(s[i++].unicode()); anyDigit = true; }
    if (i < s.size() && s[i] == u'.') {
        num += '.';
        ++i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') { num += char(s[i++].unicode()); anyDigit = true; }
    }
    // At least one digit must come before or after the point: "." and "-" give 0, while "-.5"
    // gives -0.5.
    if (!anyDigit)
        return 0;
    // "D" is rewritten as "e" for strtod. An exponent without digits is ignored, so "2D3" gives
    // 2000 and "1E" gives 1.
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp += char(s[j++].unicode());
        bool expDigit = false;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') { exp += char(s[j++].unicode()); expDigit = true; }
        if (expDigit)
            num += exp;
    }
    const double v = std::strtod(num.constData(), nullptr);
    // Overflowing texts such as "1E999" give 0 rather than infinity.
    return std::isfinite(v) ? v : 0;
}

QDateTime ToDate(const QVariant &pvValue)
{
    if (!pvValue.isValid() || pvValue.isNull())
        return {};
    // A QDateTime is returned as stored, time zone included.
    if (pvValue.typeId() == QMetaType::QDateTime)
        return pvValue.toDateTime();
    if (pvValue.typeId() == QMetaType::QDate) {
        const QDate d = pvValue.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    // Numbers are not read as serial dates here, so IsDate(45000) is false; only Format's date
    // path reads serials.
    if (pvValue.typeId() != QMetaType::QString && pvValue.typeId() != QMetaType::QByteArray)
        return {};
    const auto m = dateTextRe().match(pvValue.toString());
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    // The regex already demands four digits, so this rejects only "0000" to "0999".
    if (year < 1000)
        return {};
    const QDate d(year, m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (m.hasCaptured(5)) {
        const int ms = m.hasCaptured(8) ? m.captured(8).left(3).leftJustified(3, u'0').toInt() : 0;
        t = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.hasCaptured(7) ? m.captured(7).toInt() : 0, ms);
        // An invalid time rejects the whole value rather than keeping the date alone.
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

// True exactly when ToDate yields a valid QDateTime.
bool IsDate(const QVariant &pvValue) { return ToDate(pvValue).isValid(); }

QString ToText(const QVariant &pvValue)
{
    if (!pvValue.isValid() || pvValue.isNull())
        return {};
    if (pvValue.typeId() == QMetaType::Bool)
        return pvValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Integers use their exact digits; doubles go through generalDouble and so keep at most 15
    // significant digits.
    if (isIntegerType(pvValue)) {
        Dec d;
        toDec(pvValue, d);
        return generalNumber(d);
    }
    if (isNumberType(pvValue))
        return generalDouble(pvValue.toDouble());
    if (isDateType(pvValue)) {
        const QDateTime dt = ToDate(pvValue);
        if (!dt.isValid())
            return {};
        QString s = dt.date().toString(QStringLiteral("yyyy/MM/dd"));
        // Midnight shows the date alone.
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    if (pvValue.typeId() == QMetaType::QTime)
        return pvValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    return pvValue.toString();
}

QString Format(const QVariant &pvValue, const QString &psPattern)
{
    if (!pvValue.isValid() || pvValue.isNull())
        return {};
    if (psPattern.isEmpty())
        return ToText(pvValue);
    // Used only when a number pattern meets a value that is no number.
    const bool isText = pvValue.typeId() == QMetaType::QString || pvValue.typeId() == QMetaType::QByteArray;
    switch (patternKind(psPattern)) {
    case PatternKind::Text:
        return formatText(ToText(pvValue), psPattern);
    case PatternKind::Date: {
        QDateTime dt;
        // Numbers read as serial days: 45000.5 with "yyyy hh" shows noon of day 45000.
        if (isNumberType(pvValue))
            dt = serialToDate(pvValue.toDouble());
        else
            dt = ToDate(pvValue);
        // Values that are neither dates nor serials may still be a time of day alone. Anything
        // else, such as a boolean, is returned as its ToText.
        if (!dt.isValid())
            dt = timeOnlyToDate(pvValue);
        if (!dt.isValid())
            return ToText(pvValue);
        return formatDate(dt, psPattern);
    }
    case PatternKind::Number: {
        Dec d;
        // Booleans read as -1 or 0 here, so true with "0" shows "-1".
        if (!toDec(pvValue, d))
            return isText ? pvValue.toString() : ToText(pvValue);
        return formatNumber(d, psPattern);
    }
    }
    return ToText(pvValue);
}

QString FormatAmt(const QVariant &pvValue)
{
    // With the default pattern, 1234.5 rounds half away from zero to "1,235".
    return Format(pvValue, gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt);
}

} // namespace qv
