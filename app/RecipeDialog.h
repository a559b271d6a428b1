#pragma once
// The recipe dialogs of the ファイル menu: open a recipe file, or choose where to save one.
// Like the picture dialog, a non-native file dialog is made for each question and deleted
// when it is answered; the folder used last is offered again the next time.
#include <QString>

class QFileDialog;
class QWidget;

class RecipeDialog {
public:
    explicit RecipeDialog(QWidget* parent) : parent_(parent) {}

    // The recipe file to open, or an empty string when the operator cancelled.
    QString chooseToOpen();
    // The file to save a recipe to, always ending in ".kensa" (added when the name given has
    // another ending or none), or an empty string when the operator cancelled. A file that
    // is there already is replaced only when the operator says so.
    QString chooseToSave();

    // The dialogs' type list entry.
    static QString nameFilter();
    // `fileName` with ".kensa" added unless it ends so already.
    static QString withRecipeSuffix(const QString& fileName);

private:
    QString ask(QFileDialog& dialog);
    bool confirmReplace(const QString& fileName) const;

    QWidget* parent_;
    QString directory_;
};
