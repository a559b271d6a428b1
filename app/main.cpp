#include <QCommandLineParser>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/KensaApplication.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include <kensa/Version.h>
#include "platform/ToolkitMessages.h"

int main(int argc, char* argv[]) {
    kensa::QuietToolkitMessages();
    KensaApplication application(argc, argv);
    KensaApplication::setApplicationVersion(QString::fromLatin1(kensa::Version()));
    InstallTranslations(application);
    QCommandLineParser commandLine;
    DescribeCommandLine(commandLine);
    commandLine.process(application);  // --help, --version and errors end the program here
    MainWindow window;
    window.show();
    const QStringList pictures = PicturesToOpen(commandLine);
    // Loaded once the program runs, each as if chosen in the picture dialog.
    if (!pictures.isEmpty())
        QTimer::singleShot(0, &window, [&window, pictures] { window.openPictures(pictures); });
    return application.exec();
}
