/*
 * Keeps per-user settings in one text file of "[app/section]" headers and "key=value" lines, with
 * names matched regardless of case. get reads the file without locking. save and remove go through
 * update, which takes a lock file beside the settings file, loads all lines, lets the edit change
 * them and writes them back only when the edit reports a change. Names and values are
 * percent-escaped on writing and unescaped on reading. Comment lines and lines it does not
 * recognise are kept as they were.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace qv {
namespace {

// When set by setFilePath, this replaces the default location; empty means the default.
QString g_path;

QString hexEscape(QChar c)
{
    // Every character escape() passes here is below U+0080, so two upper-case hex digits are
    // enough: "%" becomes "%25", and a tab becomes "%09".
    return QStringLiteral("%") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

// Percent escapes keep hand-written Windows paths ("C:\temp\new") readable
// as they stand; only "%" and two hex digits is ever read as an escape.
QString escape(const QString &text, bool isName)
{
    QString out;
    out.reserve(text.size() + 4);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Spaces and tabs at either end are escaped because reading trims them, so " a" is written
        // "%20a". Names also escape "/", brackets and "=", which would split a header or key line.
        // A leading ";" or "#" is escaped too, since it would make the line a comment.
        const bool atEnd = i == 0 || i == text.size() - 1;
        if (c == '%' || c.unicode() < 0x20 || c.unicode() == 0x7F || ((c == ' ' || c == '\t') && atEnd))
            out += hexEscape(c);
        else if (isName && (c == '/' || c == '[' || c == ']' || c == '=' || (i == 0 && (c == ';' || c == '#'))))
            out += hexEscape(c);
        else
            out += c;
    }
    return out;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Both following characters must be hex digits. "%41" reads as "A", but "%x1" or a
        // trailing "%4" is kept as written.
        if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += QChar(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c; // not an escape: kept as written
        }
    }
    return out;
}

QString trimmedLine(const QString &line)
{
    int s = 0, e = int(line.size());
    while (s < e && (line[s] == ' ' || line[s] == '\t'))
        ++s;
    while (e > s && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\r'))
        --e;
    return line.mid(s, e - s);
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct Header {
    bool isHeader = false;
    QString app, section;
};

Header headerOf(const QString &line)
{
    const QString t = trimmedLine(line);
    Header h;
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']')) {
        h.isHeader = true;
        const QString inner = t.mid(1, t.size() - 2);
        // The split is at the first slash, which is why names escape "/". A header without a slash
        // has an empty section, which get and save never match.
        const int slash = inner.indexOf('/');
        h.app = unescape(trimmedLine(slash < 0 ? inner : inner.left(slash)));
        h.section = slash < 0 ? QString() : unescape(trimmedLine(inner.mid(slash + 1)));
    }
    return h;
}

// Key and value of a "key=value" line; false for comments and blank lines.
bool keyValueOf(const QString &line, QString *key, QString *value)
{
    const QString t = trimmedLine(line);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return false;
    const int eq = t.indexOf('=');
    // A line with no "=", or one that starts with "=", is not a key line.
    if (eq <= 0)
        return false;
    *key = unescape(trimmedLine(t.left(eq)));
    if (value)
        *value = unescape(trimmedLine(t.mid(eq + 1)));
    return true;
}

// Reads the file's lines; false when it exists but cannot be read.
bool loadLines(const QString &path, QStringList *lines)
{
    lines->clear();
    QFile f(path);
    // A missing file reads as empty rather than as an error, so the first save creates it.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    *lines = text.split('\n');
    // A final newline leaves an empty last piece, which is dropped so that saving does not add a
    // blank line each time.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    for (QString &l : *lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return true;
}

bool saveLines(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the settings file only on commit, so a
    // failed write leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Other programs keep passwords here (the upload tool's FTP login): the
    // file is for its owner only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + '\n';
    f.write(out);
    return f.commit();
}

// Runs a read-change-write of the file under a lock shared by every program
// of the user; edit returns false when nothing changed.
template <typename Edit>
bool update(Edit edit)
{
    const QString path = UserSettings::filePath();
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath()))
        return false;
    // A lock held more than 10 seconds counts as stale and may be taken over. Waiting more than 5
    // seconds for the lock fails the update.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    QStringList lines;
    if (!loadLines(path, &lines))
        return false;
    // An edit that changed nothing counts as success, and nothing is written.
    if (!edit(lines))
        return true;
    return saveLines(path, lines);
}

QString headerLine(const QString &app, const QString &section)
{
    return '[' + escape(app, true) + '/' + escape(section, true) + ']';
}

} // namespace

QString UserSettings::filePath()
{
    if (!g_path.isEmpty())
        return g_path;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/QV71SQ/registry.ini");
}

void UserSettings::setFilePath(const QString &path) { g_path = path; }

QString UserSettings::get(const QString &app, const QString &section, const QString &key, const QString &def)
{
    if (app.isEmpty() || section.isEmpty() || key.isEmpty())
        return def;
    QStringList lines;
    if (!loadLines(filePath(), &lines))
        return def;
    bool inSection = false;
    for (const QString &line : lines) {
        const Header h = headerOf(line);
        if (h.isHeader) {
            // A later header for the same app and section turns matching on again, so the first
            // matching key in the file wins.
            inSection = same(h.app, app) && same(h.section, section);
            continue;
        }
        QString k, v;
        if (inSection && keyValueOf(line, &k, &v) && same(k, key))
            return v;
    }
    return def;
}

bool UserSettings::save(const QString &app, const QString &section, const QString &key, const QString &value)
{
    if (app.isEmpty() || section.isEmpty() || key.isEmpty())
        return false;
    const QString newLine = escape(key, true) + '=' + escape(value, false);
    return update([&](QStringList &lines) {
        int sectionEnd = -1; // index after the section's last key line
        bool inSection = false;
        for (int i = 0; i < lines.size(); ++i) {
            const Header h = headerOf(lines[i]);
            if (h.isHeader) {
                // Only the first matching section is searched, and its next header ends the scan.
                if (inSection)
                    break;
                inSection = same(h.app, app) && same(h.section, section);
                // A section with no keys gets the new key right after its header.
                if (inSection)
                    sectionEnd = i + 1;
                continue;
            }
            if (!inSection)
                continue;
            QString k;
            // New keys go after the last key line, so blank and comment lines that follow the keys
            // stay after them.
            if (keyValueOf(lines[i], &k, nullptr))
                sectionEnd = i + 1;
            if (keyValueOf(lines[i], &k, nullptr) && same(k, key)) {
                // The key keeps the spelling it was first written with.
                const QString t = trimmedLine(lines[i]);
                const QString line = trimmedLine(t.left(t.indexOf('='))) + '=' + escape(value, false);
                // Storing the value already there reports no change, so the file is not rewritten.
                if (lines[i] == line)
                    return false;
                lines[i] = line;
                return true;
            }
        }
        if (sectionEnd >= 0) {
            lines.insert(sectionEnd, newLine);
        } else {
            // A new section is separated from a non-blank end of file by one blank line.
            if (!lines.isEmpty() && !trimmedLine(lines.last()).isEmpty())
                lines.append(QString());
            lines.append(headerLine(app, section));
            lines.append(newLine);
        }
        return true;
    });
}

bool UserSettings::remove(const QString &app, const QString &section, const QString &key)
{
    // Without an app there is nothing to remove, and this counts as success.
    if (app.isEmpty())
        return true;
    return update([&](QStringList &lines) {
        bool changed = false;
        bool inSection = false;
        // The index moves only past kept lines, because removeAt shifts the next line into place.
        for (int i = 0; i < lines.size();) {
            const Header h = headerOf(lines[i]);
            if (h.isHeader) {
                // An empty section matches every section of the app, and an empty key removes
                // whole sections. remove("App", "", "") drops all of App's sections; remove("App",
                // "", "Size") drops Size from each of them.
                inSection = same(h.app, app) && (section.isEmpty() || same(h.section, section));
                if (inSection && key.isEmpty()) {
                    // The whole section goes, header and lines up to the next header.
                    lines.removeAt(i);
                    while (i < lines.size() && !headerOf(lines[i]).isHeader)
                        lines.removeAt(i);
                    changed = true;
                    continue;
                }
                ++i;
                continue;
            }
            QString k;
            if (inSection && keyValueOf(lines[i], &k, nullptr) && same(k, key)) {
                lines.removeAt(i);
                changed = true;
                continue;
            }
            ++i;
        }
        return changed;
    });
}

} // namespace qv
