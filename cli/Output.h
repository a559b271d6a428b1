#pragma once
// What kensa-cli prints: its lines on standard output, each checked, and its messages on
// standard error, made safe for a terminal.
#include <ostream>
#include <string_view>

#include <kensa/Errors.h>

namespace kensa::cli {

// The exit statuses: the worst thing that happened in the run.
constexpr int kExitDone = 0;         // every picture checked, every one OK
constexpr int kExitFileError = 1;    // a picture (or the reference) not read, or a file not written
constexpr int kExitUsage = 2;        // bad arguments, or a registration that was refused
constexpr int kExitRejected = 3;     // every picture checked, at least one NG or not confirmed
constexpr int kExitOutputError = 4;  // standard output could not be written

// What a batch met so far, turned into its exit status.
class BatchStatus {
public:
    void FileFailed() { fileFailed_ = true; }
    void Rejected() { rejected_ = true; }
    int ExitStatus() const {
        if (fileFailed_) return kExitFileError;
        return rejected_ ? kExitRejected : kExitDone;
    }

private:
    bool fileFailed_ = false;
    bool rejected_ = false;
};

// Standard output could not be written (a full disk, a closed pipe): what() says why.
class OutputError : public Error {
public:
    using Error::Error;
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
