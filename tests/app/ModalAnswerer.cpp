#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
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
        QAbstractButton* button = box->button(QMessageBox::Ok);
        if (!button) button = box->button(answer_);
        if (!button) qFatal("a message box without OK or the answer: %s", qPrintable(box->text()));
        button->click();
        return;
    }
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files || files_.isEmpty()) {
        ++unexpected_;
        dialog->reject();
        return;
    }
    if (inspect_) inspect_(files);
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
    if (typed_.removeOne(path))
        Type(nameBox, list, path);
    else
        nameBox->setText(path);
    static_cast<QDialog*>(files)->accept();  // the file dialog checks the file first
}

// Key by key once the dialog lists its folder, and until the completion list shows what matches.
void ModalAnswerer::Type(QLineEdit* nameBox, QAbstractItemView* list, const QString& path) {
    if (!QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }))
        qFatal("the picture dialog does not list its folder");
    nameBox->clear();
    QTest::keyClicks(nameBox, path);
    QCompleter* completer = nameBox->completer();
    if (!completer) qFatal("the picture dialog's file name box has no completion");
    if (!QTest::qWaitFor([completer] { return completer->popup()->isVisible(); }))
        qFatal("the completion list did not open for %s", qPrintable(path));
}
