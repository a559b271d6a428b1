#pragma once
// Some decoder libraries print to the standard error stream themselves (libpng's default error
// function writes "libpng error: ..." there before Qt's reader fails). While an object exists,
// what is written to file descriptor 2 goes to a private memory file instead, to be named in the
// reader's refusal. The descriptor is the process's: text other threads write meanwhile is
// caught too, so Release() hands back what the caller does not use. POSIX (Linux) only.
#include <string>

namespace kensa {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();  // restores the stream, writing what was caught and not taken to it
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores the stream and returns what was written meanwhile; later calls return "".
    std::string Take();

private:
    void Restore();
    int saved_ = -1;    // the stream as it was; -1 when nothing is captured
    int captured_ = -1;
};

}  // namespace kensa
