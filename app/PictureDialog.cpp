#include "app/PictureDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <memory>

namespace {

// The object name the dialog has always had; tests and tools find it by this.
constexpr const char* kObjectName = "OpenPictureDialog1";

constexpr const char* kContext = "PictureDialog";

// A type list entry's text ends with its patterns in parentheses, which the dialog reads.
const char* const kAllPictures = QT_TRANSLATE_NOOP("PictureDialog", "All pictures (%1)");
const char* const kBitmapFiles = QT_TRANSLATE_NOOP("PictureDialog", "Bitmap files (*.bmp)");
const char* const kFilesOfType = QT_TRANSLATE_NOOP("PictureDialog", "%1 files (*.%2)");

QString Translated(const char* source) { return QCoreApplication::translate(kContext, source); }

// The suffixes of every type the picture reader takes: the bitmaps first (a .dib file holds a
// bitmap without its file header), then each type Qt's image reader knows.
QStringList PictureSuffixes() {
    QStringList suffixes{QStringLiteral("bmp"), QStringLiteral("dib")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString suffix = QString::fromLatin1(format).toLower();
        if (!suffixes.contains(suffix)) suffixes << suffix;
    }
    return suffixes;
}

}  // namespace

QString PictureDialog::bitmapFilter() { return Translated(kBitmapFiles); }

QStringList PictureDialog::nameFilters() {
    QStringList patterns;
    QStringList perType;
    for (const QString& suffix : PictureSuffixes()) {
        patterns << QStringLiteral("*.") + suffix;
        if (suffix != QLatin1String("bmp"))
            perType << Translated(kFilesOfType).arg(suffix.toUpper(), suffix);
    }
    return QStringList{Translated(kAllPictures).arg(patterns.join(QLatin1Char(' '))),
                       bitmapFilter()} +
           perType;
}

QString PictureDialog::choose() {
    const auto dialog = std::make_unique<QFileDialog>(parent_);
    dialog->setObjectName(QLatin1String(kObjectName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters());
    dialog->selectNameFilter(nameFilter_.isEmpty() ? bitmapFilter() : nameFilter_);
    dialog->setSizeGripEnabled(true);
    if (!directory_.isEmpty()) dialog->setDirectory(directory_);

    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList chosen = dialog->selectedFiles();
    nameFilter_ = dialog->selectedNameFilter();
    if (!accepted || chosen.isEmpty()) {
        directory_ = dialog->directory().absolutePath();
        return {};
    }
    // A path typed in full may name a file outside the folder on display.
    directory_ = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}
