#include "IniFile.h"

#include "Big5.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace qv {
namespace {

QByteArray trimmed(const QByteArray &b)
{
    // Only blanks and tabs; a Big5 trail byte is never either.
    int s = 0, e = int(b.size());
    while (s < e && (b[s] == ' ' || b[s] == '\t'))
        ++s;
    while (e > s && (b[e - 1] == ' ' || b[e - 1] == '\t' || b[e - 1] == '\r'))
        --e;
    return b.mid(s, e - s);
}

bool sameName(const QByteArray &a, const QString &b)
{
    return Big5::decode(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Section name of a "[name]" line, or null when the line is no section header.
QByteArray sectionOf(const QByteArray &line)
{
    QByteArray t = trimmed(line);
    if (t.startsWith('[')) {
        int close = t.indexOf(']');
        if (close > 0) {
            const QByteArray name = trimmed(t.mid(1, close - 1));
            return name.isNull() ? QByteArray("") : name;
        }
    }
    return QByteArray();
}

struct Line {
    QByteArray text; // without the line end
    QByteArray end;  // "\r\n", "\n" or "" (last line)
};

QList<Line> splitLines(const QByteArray &data)
{
    QList<Line> lines;
    int pos = 0;
    while (pos < data.size()) {
        int nl = data.indexOf('\n', pos);
        if (nl < 0) {
            lines.append({data.mid(pos), {}});
            break;
        }
        int end = nl;
        QByteArray eol = "\n";
        if (end > pos && data[end - 1] == '\r') {
            --end;
            eol = "\r\n";
        }
        lines.append({data.mid(pos, end - pos), eol});
        pos = nl + 1;
    }
    return lines;
}

// Index of the key's line inside the section, or -1; sectionEnd receives the
// index after the section's last non-empty line (-1 when the section is missing).
int findKey(const QList<Line> &lines, const QString &section, const QString &key, int *sectionEnd)
{
    bool inSection = false;
    int found = -1;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray sec = sectionOf(lines[i].text);
        if (!sec.isNull()) {
            if (inSection && found >= 0)
                return found;
            inSection = sameName(sec, section);
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        const QByteArray t = trimmed(lines[i].text);
        if (!t.isEmpty())
            *sectionEnd = i + 1;
        if (t.isEmpty() || t.startsWith(';'))
            continue;
        int eq = t.indexOf('=');
        if (eq > 0 && found < 0 && sameName(trimmed(t.left(eq)), key))
            found = i;
    }
    return found;
}

} // namespace

QString IniFile::read(const QString &path, const QString &section, const QString &key)
{
    QFile f(path);
    if (section.isEmpty() || key.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QList<Line> lines = splitLines(f.readAll());
    int sectionEnd = -1;
    int i = findKey(lines, section, key, &sectionEnd);
    if (i < 0)
        return {};
    QByteArray t = trimmed(lines[i].text);
    QByteArray value = trimmed(t.mid(t.indexOf('=') + 1));
    // A value in matching quotes loses them, as the profile reader does.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return Big5::decode(Big5::leftBytes(value, MaxValueBytes));
}

bool IniFile::write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    QByteArray data;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            data = f.readAll();
        }
    }
    QList<Line> lines = splitLines(data);
    // New lines follow the file's own line ends (CR LF for a new file).
    QByteArray eol = "\r\n";
    for (const Line &l : lines)
        if (!l.end.isEmpty()) { eol = l.end; break; }

    const QByteArray newLine = Big5::encode(key) + '=' + Big5::encode(value);
    int sectionEnd = -1;
    int i = findKey(lines, section, key, &sectionEnd);
    if (i >= 0) {
        lines[i].text = newLine;
    } else if (sectionEnd >= 0) {
        if (lines[sectionEnd - 1].end.isEmpty())
            lines[sectionEnd - 1].end = eol;
        lines.insert(sectionEnd, {newLine, eol});
    } else {
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = eol;
        lines.append({'[' + Big5::encode(section) + ']', eol});
        lines.append({newLine, eol});
    }

    QByteArray out;
    out.reserve(data.size() + newLine.size() + 8);
    for (const Line &l : lines)
        out += l.text + l.end;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Settings files hold passwords in a cipher that only obscures them:
    // readable by their owner alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(out);
    return f.commit();
}

} // namespace qv
