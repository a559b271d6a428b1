#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

ModalAnswerer::ModalAnswerer() { qApp->installEventFilter(this); }

ModalAnswerer::~ModalAnswerer() { qApp->removeEventFilter(this); }

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Answered once the dialog's own event loop runs.
        if (dialog && dialog->isModal())
            QTimer::singleShot(0, dialog, [this, dialog] { Answer(dialog); });
    }
    return false;
}

void ModalAnswerer::Answer(QDialog* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        messages_ << box->text();
        box->button(QMessageBox::Ok)->click();
        return;
    }
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files || files_.isEmpty()) {
        ++unexpected_;
        dialog->reject();
        return;
    }
    const QString path = files_.takeFirst();
    if (path.isEmpty()) {
        files->reject();
        return;
    }
    // Typed into the file name box, as an operator would. The dialog prefers what is selected
    // in its list, and an earlier choice stays selected there, so that selection goes first.
    auto* nameBox = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = files->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!nameBox || !list) qFatal("the picture dialog has no file name box or file list");
    list->clearSelection();
    nameBox->setText(path);
    static_cast<QDialog*>(files)->accept();  // the picture dialog checks the file first
}
