#pragma once
// Qt's own texts (the standard buttons of message boxes, the file and print
// dialogs) in Traditional Chinese, the language of the program's windows.

#include <QString>

class QTranslator;

namespace qv {

// The translation file of Qt's base texts that the program loads.
QString qtTranslationsFile();

// Installs that file's texts on the running application, once. Returns the
// translator (owned by the application), or nullptr with a warning on the
// error stream when the file is missing or unreadable; the program then goes
// on with Qt's English texts.
QTranslator *installQtTranslations();

} // namespace qv
