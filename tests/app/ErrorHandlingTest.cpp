/*
 * Checks that an exception thrown out of an event handler reaches the operator as one Japanese
 * error message, which ModalAnswerer collects, and that the same object still takes events
 * afterwards.
 */
#include <QEvent>
#include <QTest>
#include <stdexcept>

#include "ModalAnswerer.h"

namespace {

constexpr QEvent::Type kFailingEvent = QEvent::User;

// An object whose handler for one event type fails.
class FailingObject : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override {
        // QEvent::User fails by throwing; User + 1 only counts, so the test can see the object
        // still working after the failure.
        if (event->type() == kFailingEvent) throw std::runtime_error("the picture is broken");
        if (event->type() == QEvent::User + 1) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

class ErrorHandlingTest : public QObject {
    Q_OBJECT

private slots:
    void errorEscapingAHandlerIsShownAndTheProgramGoesOn() {
        FailingObject object;
        ModalAnswerer answerer;
        QEvent failing(kFailingEvent);
        QCoreApplication::sendEvent(&object, &failing);
        QCOMPARE(answerer.Messages(),
                 QStringList{QStringLiteral(
                     "エラーが発生しました。\nメッセージ（英語）: the picture is broken")});

        // handled reaching 1 shows that delivery goes on normally after the thrown event.
        QEvent next(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&object, &next);
        QCOMPARE(object.handled, 1);
    }
};

int RunErrorHandlingTests(int argc, char** argv) {
    ErrorHandlingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorHandlingTest.moc"
