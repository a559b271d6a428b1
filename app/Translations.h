#pragma once
// The operator's language, Japanese, for the whole window: its own texts from the translation
// built into the program, and Qt's texts (the file dialog's and the message boxes' buttons and
// labels) from the translations that Qt installs on the machine (Debian's
// qt6-translations-l10n). The program and its tests call InstallTranslations once, right after
// creating the application object and before any window.
#include <QString>

class QCoreApplication;

struct InstalledTranslations {
    bool window = false;   // the window's own texts
    bool toolkit = false;  // Qt's texts; false when Qt's Japanese file is not installed
};

InstalledTranslations InstallTranslations(QCoreApplication& application);

// The file holding Qt's own Japanese texts.
QString ToolkitTranslationFile();
