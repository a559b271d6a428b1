#include "app/KensaApplication.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "imaging/PolarTables.h"
#include "platform/HugePages.h"

int main(int argc, char* argv[]) {
    kensa::AdviseHugePages(kensa::PolarTbl, sizeof kensa::PolarTbl);
    KensaApplication application(argc, argv);
    InstallTranslations(application);
    MainWindow window;
    window.show();
    return application.exec();
}
