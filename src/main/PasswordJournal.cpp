/*
 * Reads and writes the record of a password change as a line file: a head line, AIM, OLD and NEW,
 * one STORE line per store, COUNT and the end mark. save() builds every line before opening the
 * file and writes through QSaveFile, so the previous record stays until commit succeeds. load()
 * parses line by line, stops at the first line it cannot take, and hands the names of the stores
 * read so far to the caller. exists, remove and setAside all act on the one path() derived from
 * the settings file.
 */
#include "PasswordJournal.h"

#include "core/Globals.h"
#include "core/basBaseCipher.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace qv {
namespace {

// The first line; load compares it byte for byte with the whole first line read, and any other
// first line is 格式不符.
const QByteArray kHead = "QV71SQ connection password change";
// The last line: a record without it was cut short.
const QByteArray kEnd = "END";

// The settings file's cipher, written as hex so that no byte of it can be
// taken for a separator.
QString hide(const QString &password)
{
    // An empty password is written as an empty value, and reveal turns an empty value back into an
    // empty password, so "no shared old password" survives the round trip.
    if (password.isEmpty())
        return QString();
    bool ok = false;
    const QString c = EncryptForIni(password, &ok);
    // A failed encryption also gives "", which save tells apart from a real empty password by
    // checking the password itself.
    return ok ? HexOut(c) : QString();
}

std::optional<QString> reveal(const QString &hidden)
{
    // Empty is a valid value (empty password), not an error; only unreadable hex gives nullopt.
    if (hidden.isEmpty())
        return QString();
    bool ok = false;
    const QString c = HexIn(hidden, &ok);
    if (!ok)
        return std::nullopt;
    return DecryptFromIni(c);
}

const char *holdsWord(PasswordJournal::Holds h)
{
    switch (h) {
    case PasswordJournal::Holds::New: return "new";
    case PasswordJournal::Holds::Unknown: return "unknown";
    // Any value other than New or Unknown is written as "old"; load likewise reads any word but
    // "new" and "unknown" as Old.
    default: return "old";
    }
}

} // namespace

bool PasswordJournal::allDone() const
{
    // With no stores at all this is true.
    for (int i = 0; i < stores.size(); ++i)
        if (!done(i))
            return false;
    return true;
}

QString PasswordJournal::path()
{
    const QFileInfo ini(gBase.gsIniFile);
    // completeBaseName drops only the last suffix: a settings file a.b.ini gives a.b.PWC in the
    // same folder.
    return ini.absolutePath() + u'/' + ini.completeBaseName() + QStringLiteral(".PWC");
}

bool PasswordJournal::save() const
{
    QStringList lines{QString::fromLatin1(kHead), QStringLiteral("AIM=") + (aim == Aim::New ? "new" : "old"),
                      QStringLiteral("OLD=") + hide(oldPassword), QStringLiteral("NEW=") + hide(newPassword)};
    // No record without a new password, or when a non-empty password fails to encrypt; load would
    // refuse an empty NEW anyway, since haveNew needs a non-empty value.
    if (newPassword.isEmpty() || hide(newPassword).isEmpty() || (!oldPassword.isEmpty() && hide(oldPassword).isEmpty()))
        return false;
    // load splits each STORE value on tabs and needs exactly five fields in this order.
    for (const Store &s : stores) {
        // The name last: it is the one field a user typed.
        lines << QStringLiteral("STORE=%1\t%2\t%3\t%4\t%5")
                     .arg(QString::fromLatin1(holdsWord(s.holds)))
                     .arg(s.port)
                     .arg(s.host, hide(s.own), s.name);
    }
    // COUNT after the stores and END last: a file cut at any line before END, or missing STORE
    // lines, fails load's final check.
    lines << QStringLiteral("COUNT=%1").arg(stores.size()) << QString::fromLatin1(kEnd);
    QSaveFile f(path());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Owner-only permissions are set on the temporary file before any password is written into it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write((lines.join(QStringLiteral("\n")) + u'\n').toUtf8());
    // The rename over the old file happens only here; false leaves the earlier record as it was.
    return f.commit();
}

std::optional<PasswordJournal> PasswordJournal::load(QString *error, QStringList *named)
{
    QFile f(path());
    // No file: nothing is returned and error and named are left untouched, so a missing record is
    // not reported as a bad one.
    if (!f.exists())
        return std::nullopt;
    PasswordJournal j;
    // Lists the names of the stores parsed before the failing line, so the caller can still say
    // which stores were involved.
    const auto fail = [&](const QString &why) -> std::optional<PasswordJournal> {
        if (error)
            *error = why;
        if (named)
            for (const Store &s : std::as_const(j.stores))
                *named << s.name;
        return std::nullopt;
    };
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("無法開啟"));
    // SkipEmptyParts drops blank lines, including the one after the final newline save writes.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().toLatin1() != kHead)
        return fail(QStringLiteral("格式不符"));
    bool haveAim = false, haveOld = false, haveNew = false, ended = false;
    int count = -1;
    for (const QString &line : lines.mid(1)) {
        // Nothing may follow the end mark.
        if (ended)
            return fail(QStringLiteral("格式不符"));
        // Split at the first '=' only: a value containing '=' keeps the rest intact.
        const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (line.toLatin1() == kEnd) {
            ended = true;
        } else if (key == QLatin1String("AIM")) {
            // Any AIM value other than "old" means New.
            j.aim = value == QLatin1String("old") ? Aim::Old : Aim::New;
            haveAim = true;
        } else if (key == QLatin1String("OLD") || key == QLatin1String("NEW")) {
            const auto p = reveal(value);
            if (!p)
                return fail(QStringLiteral("格式不符"));
            (key == QLatin1String("OLD") ? j.oldPassword : j.newPassword) = *p;
            haveOld = haveOld || key == QLatin1String("OLD");
            // A NEW line with an empty value does not count, so such a record fails with 格式不符
            // after the loop.
            haveNew = haveNew || (key == QLatin1String("NEW") && !p->isEmpty());
        } else if (key == QLatin1String("STORE")) {
            const QStringList f = value.split(u'\t');
            // A wrong field count takes the same failure path as an unreadable password.
            const auto own = f.size() == 5 ? reveal(f[3]) : std::nullopt;
            bool portOk = false;
            Store s;
            // toUShort refuses values outside 0..65535, e.g. 70000, and load then fails.
            s.port = f.value(1).toUShort(&portOk);
            if (!own || !portOk)
                return fail(QStringLiteral("格式不符"));
            s.holds = f[0] == QLatin1String("new") ? Holds::New : f[0] == QLatin1String("unknown") ? Holds::Unknown : Holds::Old;
            s.host = f[2];
            s.own = *own;
            s.name = f[4];
            j.stores << s;
        } else if (key == QLatin1String("COUNT")) {
            bool ok = false;
            // With several COUNT lines the last one is the one compared.
            count = value.toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("格式不符"));
        } else {
            return fail(QStringLiteral("格式不符"));
        }
    }
    // A record cut short lacks its end mark or some of the stores it counts.
    if (!ended || count != j.stores.size())
        return fail(QStringLiteral("記錄不完整"));
    // Completeness is checked first, so a record cut short reports 記錄不完整 even if AIM or a password
    // line is missing too.
    if (!haveAim || !haveOld || !haveNew)
        return fail(QStringLiteral("格式不符"));
    return j;
}

bool PasswordJournal::exists() { return QFile::exists(path()); }

bool PasswordJournal::remove()
{
    // Also true when there was no file to begin with.
    return !QFile::exists(path()) || QFile::remove(path());
}

QString PasswordJournal::setAside()
{
    const QString from = path();
    // Tries .BAD, then .BAD2 up to .BAD999, taking the first name not in use.
    for (int n = 1; n < 1000; ++n) {
        const QString to = from + QStringLiteral(".BAD") + (n == 1 ? QString() : QString::number(n));
        if (QFile::exists(to))
            continue;
        // Only the first free name is tried; a failed rename gives "" without trying further
        // names.
        return QFile::rename(from, to) ? to : QString();
    }
    // Every name from .BAD to .BAD999 is taken.
    return QString();
}

} // namespace qv
