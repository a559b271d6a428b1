#include "cli/Output.h"

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "results/NameText.h"

namespace kensa::cli {

void WriteText(std::ostream& out, std::string_view text) {
    errno = 0;  // so that a failed write's reason is not mistaken for an older one
    out << text;
    out.flush();
    if (out) return;
    const int error = errno;
    throw OutputError(std::string("cannot write the results to standard output: ") +
                      (error != 0 ? std::strerror(error) : "the stream failed"));
}

void WriteLine(std::ostream& out, std::string_view line) {
    WriteText(out, std::string(line) + '\n');
}

namespace {

// Qt ends the program itself after a fatal message.
void PrintToolkitMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::cerr << TerminalText(message.toStdString()) << "\n";
}

}  // namespace

void EscapeToolkitMessages() { qInstallMessageHandler(PrintToolkitMessage); }

void ReportError(std::string_view message) {
    std::cerr << "kensa-cli: " << TerminalText(message) << "\n";
}

}  // namespace kensa::cli
