#pragma once
// What kensa-cli prints: its lines on standard output, each checked, and its messages on
// standard error, made safe for a terminal.
#include <ostream>
#include <string_view>

#include "bitmap/Errors.h"

namespace kensa::cli {

// The exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;    // a picture (or the reference) not read, or a file not written
constexpr int kExitUsage = 2;
constexpr int kExitOutputError = 4;  // standard output could not be written

// Standard output could not be written (a full disk, a closed pipe): what() says why.
class OutputError : public KensaError {
public:
    using KensaError::KensaError;
};

// Writes `text` and flushes it, so that it is out before anything that follows; throws
// OutputError when the stream fails.
void WriteText(std::ostream& out, std::string_view text);
// `line` and a line break, as WriteText writes.
void WriteLine(std::ostream& out, std::string_view line);

// Qt's own messages (warnings of its plugins and readers) go to standard error escaped as
// TerminalText escapes them. Called once at start-up, before Qt is used.
void EscapeToolkitMessages();

// "kensa-cli: " and `message` on standard error, control characters and stray bytes escaped
// (TerminalText), then a line break.
void ReportError(std::string_view message);

}  // namespace kensa::cli
