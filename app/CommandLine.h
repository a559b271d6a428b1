#pragma once
// The window's command line: picture files to load at start, --help and --version.
//   kensa [PICTURE...]
#include <QCommandLineParser>
#include <QStringList>

// Describes the options and arguments to `parser`: its help and version options and the
// pictures. The version shown is the application's (QCoreApplication::applicationVersion).
void DescribeCommandLine(QCommandLineParser& parser);

// The picture files named on a command line that `parser` has read.
QStringList PicturesToOpen(const QCommandLineParser& parser);
