/*
 * Loads two Japanese translators into the application: one from the program's resources for its
 * own texts, and one for Qt's texts from Qt's translations folder. Each install succeeds or fails
 * on its own, and the result reports both.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Built from translations/kensa_ja.ts into the program's resources.
const QString kWindowTranslation = QStringLiteral(":/i18n/kensa_ja.qm");
const QString kToolkitTranslationName = QStringLiteral("qtbase_ja.qm");

// The translator lives as long as the application, which owns it.
bool Install(QCoreApplication& application, const QString& file) {
    // Parented to the application, so on success it lives until the application is destroyed.
    auto* translator = new QTranslator(&application);
    if (translator->load(file) && QCoreApplication::installTranslator(translator)) return true;
    // A file that fails to load or install is deleted at once, so no idle translator stays behind.
    delete translator;
    return false;
}

}  // namespace

QString ToolkitTranslationFile() {
    // The folder comes from the Qt build in use, so the file may be absent on a given machine.
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(kToolkitTranslationName);
}

InstalledTranslations InstallTranslations(QCoreApplication& application) {
    InstalledTranslations installed;
    installed.window = Install(application, kWindowTranslation);
    installed.toolkit = Install(application, ToolkitTranslationFile());
    return installed;
}
