// The window's tests run under the program's own application object and its translations, so
// that its default error handling and its texts are the ones under test.
//   app_tests                          every test class
//   app_tests WindowTest [options]     one class, with Qt Test's usual options
#include <QTest>
#include <cstring>
#include <vector>

#include "app/KensaApplication.h"
#include "app/Translations.h"

int RunWindowTests(int argc, char** argv);
int RunErrorHandlingTests(int argc, char** argv);
int RunDrawingTests(int argc, char** argv);
int RunErrorMessagesTests(int argc, char** argv);
int RunLineMonitorTests(int argc, char** argv);
int RunTranslationTests(int argc, char** argv);

namespace {

struct TestClass {
    const char* name;
    int (*run)(int, char**);
};

constexpr TestClass kTestClasses[] = {{"DrawingTest", RunDrawingTests},
                                      {"ErrorHandlingTest", RunErrorHandlingTests},
                                      {"ErrorMessagesTest", RunErrorMessagesTests},
                                      {"LineMonitorTest", RunLineMonitorTests},
                                      {"TranslationTest", RunTranslationTests},
                                      {"WindowTest", RunWindowTests}};

}  // namespace

int main(int argc, char** argv) {
    KensaApplication application(argc, argv);
    if (!InstallTranslations(application).window) qFatal("the window's translation is missing");
    if (argc > 1) {
        for (const TestClass& test : kTestClasses)
            if (std::strcmp(argv[1], test.name) == 0) {
                std::vector<char*> rest(argv, argv + argc);
                rest.erase(rest.begin() + 1);
                return test.run(int(rest.size()), rest.data());
            }
    }
    int failures = 0;
    for (const TestClass& test : kTestClasses) failures += test.run(argc, argv);
    return failures;
}
