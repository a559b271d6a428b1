/*
 * Builds the open and save dialogs for recipe files. MakeDialog sets up what both share: a
 * non-native dialog, the recipe type entry, a size grip and the folder used last. chooseToOpen and
 * chooseToSave then set the mode, and ask() runs the dialog and records the folder. The save path
 * keeps asking until it has a name that ends in the suffix and is either new or confirmed for
 * replacement. Each dialog is held in a unique_ptr and is deleted when the call that made it
 * returns.
 */
#include "app/RecipeDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

namespace {

// Tests and tools find the dialogs by these.
constexpr const char* kOpenObjectName = "OpenRecipeDialog1";
constexpr const char* kSaveObjectName = "SaveRecipeDialog1";

constexpr const char* kContext = "RecipeDialog";
// Kept without the dot; withRecipeSuffix and setDefaultSuffix add it where they need it.
constexpr const char* kSuffix = "kensa";

const char* const kRecipeFiles = QT_TRANSLATE_NOOP("RecipeDialog", "Kensa recipes (*.kensa)");
const char* const kReplace =
    QT_TRANSLATE_NOOP("RecipeDialog", "%1 already exists.\nDo you want to replace it?");

QString Translated(const char* source) { return QCoreApplication::translate(kContext, source); }

// The returned dialog is not yet shown; the caller sets the file and accept modes before ask()
// runs it.
std::unique_ptr<QFileDialog> MakeDialog(QWidget* parent, const char* objectName, const QString& directory) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(RecipeDialog::nameFilter());
    dialog->setSizeGripEnabled(true);
    // An empty folder (nothing chosen yet) leaves the dialog's own starting folder in place.
    if (!directory.isEmpty()) dialog->setDirectory(directory);
    return dialog;
}

}  // namespace

QString RecipeDialog::nameFilter() { return Translated(kRecipeFiles); }

QString RecipeDialog::withRecipeSuffix(const QString& fileName) {
    const QString suffix = QLatin1Char('.') + QLatin1String(kSuffix);
    // The check ignores case: "part.KENSA" comes back unchanged, "part.txt" becomes
    // "part.txt.kensa" and "part" becomes "part.kensa".
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName : fileName + suffix;
}

QString RecipeDialog::chooseToOpen() {
    const auto dialog = MakeDialog(parent_, kOpenObjectName, directory_);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return ask(*dialog);
}

// The dialog adds the suffix to a name without any and asks before it replaces a file; a name
// with another ending gets the suffix here, and is asked about here. A "no" asks again.
QString RecipeDialog::chooseToSave() {
    // Each pass builds a fresh dialog, so a refused replacement opens again in the folder that
    // ask() just recorded.
    for (;;) {
        const auto dialog = MakeDialog(parent_, kSaveObjectName, directory_);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // Makes the dialog itself add ".kensa" to a bare name such as "part".
        dialog->setDefaultSuffix(QLatin1String(kSuffix));
        const QString chosen = ask(*dialog);
        if (chosen.isEmpty()) return {};
        const QString fileName = withRecipeSuffix(chosen);
        // When the name is unchanged, the dialog has already confirmed any replacement; only a
        // name given the suffix here is checked on disk and confirmed here.
        if (fileName == chosen || !QFileInfo::exists(fileName) || confirmReplace(fileName)) return fileName;
    }
}

QString RecipeDialog::ask(QFileDialog& dialog) {
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QStringList chosen = dialog.selectedFiles();
    if (!accepted || chosen.isEmpty()) {
        // A cancel still remembers the folder on display, so the next dialog opens there.
        directory_ = dialog.directory().absolutePath();
        return {};
    }
    // A path typed in full may name a file outside the folder on display.
    directory_ = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}

bool RecipeDialog::confirmReplace(const QString& fileName) const {
    // No is the default button, so pressing Enter keeps the existing file.
    return QMessageBox::warning(parent_, QApplication::applicationName(),
                                Translated(kReplace).arg(QDir::toNativeSeparators(fileName)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
