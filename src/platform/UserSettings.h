#pragma once
// The per-user settings store: (application, section, key) -> text, kept in
// one file under the user's config folder ($XDG_CONFIG_HOME/QV71SQ/registry.ini,
// normally ~/.config/QV71SQ/registry.ini). Names compare without regard to
// case, values are kept exactly (every character, blanks included). Each write
// replaces the file atomically under a lock, so programs sharing it lose nothing.
//
// File layout (UTF-8, hand-editable):
//   [QV71/QV71SQ]
//   TrySec=7
// Characters that would break a line are written as "%" and two hex digits:
// "%" itself, control characters, a blank or tab at either end, and in names
// also "/" "[" "]" "=". Anything else, backslashes included, stands as written.

#include <QString>

namespace qv {

class UserSettings {
public:
    // The value, or def when the key (or the file) is missing or unreadable.
    static QString get(const QString &app, const QString &section, const QString &key, const QString &def = {});
    // Returns false when the file could not be written (the old file is kept).
    static bool save(const QString &app, const QString &section, const QString &key, const QString &value);
    // Removes one key; with an empty key the whole section; with an empty
    // section every section of the application. False only on a write failure.
    static bool remove(const QString &app, const QString &section = {}, const QString &key = {});

    static QString filePath();
    // Tests and tools may point the store at another file (empty: the default).
    static void setFilePath(const QString &path);
};

// The classic names the callers use.
inline QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &def = {})
{
    return UserSettings::get(app, section, key, def);
}
inline bool SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value)
{
    return UserSettings::save(app, section, key, value);
}
inline bool DeleteSetting(const QString &app, const QString &section = {}, const QString &key = {})
{
    return UserSettings::remove(app, section, key);
}

} // namespace qv
