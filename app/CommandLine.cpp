/*
 * Declares the window's command line on a QCommandLineParser (description, help, version and any
 * number of picture paths) and, once the parser has read the arguments, hands back every
 * positional argument as a picture to open.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>

namespace {

constexpr const char* kContext = "CommandLine";

// Looks the text up under the CommandLine context, the context QT_TRANSLATE_NOOP marks each source
// with below, so the marked texts find their translations.
QString Translated(const char* source) { return QCoreApplication::translate(kContext, source); }

}  // namespace

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(Translated(QT_TRANSLATE_NOOP(
        "CommandLine",
        "Visual inspection: finds a registered pattern in pictures at any position and "
        "rotation and judges each picture OK or NG.")));
    parser.addHelpOption();
    parser.addVersionOption();
    // The third argument is the syntax shown in the usage line.
    parser.addPositionalArgument(
        QStringLiteral("pictures"),
        Translated(QT_TRANSLATE_NOOP("CommandLine",
                                     "Picture files to load, one after another, as if each "
                                     "were chosen with the load button.")),
        Translated(QT_TRANSLATE_NOOP("CommandLine", "[PICTURE...]")));
}

QStringList PicturesToOpen(const QCommandLineParser& parser) {
    return parser.positionalArguments();
}
