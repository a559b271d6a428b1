// The window's tests run under the program's own application object, so that its default
// error handling is the one under test.
#include <QTest>

#include "app/KensaApplication.h"

int RunWindowTests(int argc, char** argv);
int RunErrorHandlingTests(int argc, char** argv);
int RunDrawingTests(int argc, char** argv);

int main(int argc, char** argv) {
    KensaApplication application(argc, argv);
    int failures = 0;
    failures += RunDrawingTests(argc, argv);
    failures += RunErrorHandlingTests(argc, argv);
    failures += RunWindowTests(argc, argv);
    return failures;
}
