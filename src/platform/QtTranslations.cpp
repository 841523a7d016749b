/*
 * Loads Qt's own Traditional Chinese texts from Qt's translations folder and installs them on the
 * running application, reusing a translator that is still installed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdio>

namespace qv {

namespace {
const QString kBaseName = QStringLiteral("qtbase_zh_TW");
}

QString qtTranslationsFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(kBaseName + QStringLiteral(".qm"));
}

QTranslator *installQtTranslations()
{
    // QPointer clears itself when the translator is deleted, so a later call loads and installs a
    // new one.
    static QPointer<QTranslator> installed;
    auto *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (installed)
        return installed;
    // The application, as parent, deletes it; a failed load deletes it here instead.
    auto *t = new QTranslator(app);
    if (!t->load(qtTranslationsFile())) {
        delete t;
        std::fprintf(stderr, "Qt's Traditional Chinese texts are missing (%s); dialogs keep Qt's English texts.\n",
                     qPrintable(QDir::toNativeSeparators(qtTranslationsFile())));
        return nullptr;
    }
    app->installTranslator(t);
    installed = t;
    return t;
}

} // namespace qv
