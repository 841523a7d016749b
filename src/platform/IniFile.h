#pragma once
// Profile (ini) files in Big5 with the classic semantics: section and key
// names compared without regard to case, values trimmed and cut at 255 bytes,
// "" for anything missing or unreadable. A write changes one key and keeps
// every other byte of the file; the file is replaced atomically and left
// readable and writable by its owner only.

#include <QString>

namespace qv {

class IniFile {
public:
    static constexpr int MaxValueBytes = 255;

    static QString read(const QString &path, const QString &section, const QString &key);
    // Returns false when the file could not be written (the old file is kept).
    static bool write(const QString &path, const QString &section, const QString &key, const QString &value);
};

} // namespace qv
