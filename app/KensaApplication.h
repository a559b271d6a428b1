#pragma once
// The application object with the program's default error handling: an error that escapes
// an event handler is shown in a message box and the program keeps running.
#include <QApplication>
#include <exception>

class KensaApplication : public QApplication {
    Q_OBJECT

public:
    KensaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error in the operator's language (ErrorText) in a modal message box over the
    // active window. Handlers that catch an error themselves (to put their window back in
    // order first) report it here.
    static void reportError(const std::exception& error);
};
