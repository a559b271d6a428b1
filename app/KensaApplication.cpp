/*
 * Catches any std::exception escaping event delivery and shows ErrorText's translated text in a
 * modal critical box over the active window.
 */
#include "app/KensaApplication.h"

#include <QMessageBox>

#include "app/ErrorMessages.h"

KensaApplication::KensaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KensaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(error);
        // The event counts as not handled, and the program goes on.
        return false;
    }
}

void KensaApplication::reportError(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    ErrorText(error), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
