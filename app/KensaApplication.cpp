#include "app/KensaApplication.h"

#include <QMessageBox>

KensaApplication::KensaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KensaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(error);
        return false;
    }
}

void KensaApplication::reportError(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromUtf8(error.what()), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
