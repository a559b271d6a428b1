#pragma once
// The picture-open dialog. A non-native file dialog is made for each question and deleted when
// it is answered, so that nothing of it outlives it: its completion list, a window of its own,
// would otherwise stay on screen over the main window and swallow the next click there. The
// folder of the picture chosen last (or the folder left on display) and the type list entry
// chosen last are offered again the next time.
#include <QString>
#include <QStringList>

class QWidget;

class PictureDialog {
public:
    explicit PictureDialog(QWidget* parent) : parent_(parent) {}

    // The chosen file, or an empty string when the operator cancelled.
    QString choose();

    // The dialog's type list: first an entry covering every picture type the reader knows,
    // then bitmaps (preselected), then each other type.
    static QStringList nameFilters();
    static QString bitmapFilter();

private:
    QWidget* parent_;
    QString directory_;
    QString nameFilter_;
};
