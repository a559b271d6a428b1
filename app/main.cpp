#include "app/KensaApplication.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "imaging/PolarTables.h"
#include "platform/HugePages.h"

int main(int argc, char* argv[]) {
    // Creating the window fills the polar tables; they are written in full, so huge pages save
    // most of their page faults.
    kensa::AdviseHugePages(kensa::AngleTbl, sizeof kensa::AngleTbl);
    kensa::AdviseHugePages(kensa::DistTbl, sizeof kensa::DistTbl);
    KensaApplication application(argc, argv);
    InstallTranslations(application);
    MainWindow window;
    window.show();
    return application.exec();
}
