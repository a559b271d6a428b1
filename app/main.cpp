#include "app/KensaApplication.h"
#include "app/MainWindow.h"
#include "app/Translations.h"

int main(int argc, char* argv[]) {
    KensaApplication application(argc, argv);
    InstallTranslations(application);
    MainWindow window;
    window.show();
    return application.exec();
}
