#pragma once
#include <QString>

namespace qv {

// Where the program lives and what it is called. The settings file, the logs
// and the saved grid layouts are named after the program name.
class ProgramInfo {
public:
    // The executable's folder, or $QV71SQ_HOME when set. No trailing separator.
    static QString folder();
    // The executable's file name without its extension (normally "QV71SQ").
    static QString name();

    // Tests run from other executables: fix both (empty restores the default).
    static void setOverride(const QString &folder, const QString &name);
};

} // namespace qv
