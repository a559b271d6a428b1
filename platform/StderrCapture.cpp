/*
 * Points file descriptor 2 at an anonymous memory file while a StderrCapture lives, keeping a
 * duplicate of the old descriptor. Take() puts that duplicate back and reads the memory file from
 * its start; the destructor writes whatever Take() still returns to the restored stream.
 */
#include "platform/StderrCapture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace kensa {

namespace {

constexpr int kStandardError = 2;

void WriteAll(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count <= 0) return;  // nowhere to report a failure to write to stderr
        done += static_cast<size_t>(count);
    }
}

// pread from offset 0 is needed because writes through descriptor 2 left the shared offset at the
// end of the file.
std::string ReadFromStart(int descriptor) {
    std::string text;
    std::array<char, 4096> block{};
    for (off_t at = 0;;) {
        const ssize_t count = ::pread(descriptor, block.data(), block.size(), at);
        if (count <= 0) return text;
        text.append(block.data(), static_cast<size_t>(count));
        at += count;
    }
}

}  // namespace

// Without a memory file or a spare descriptor nothing is captured: the messages then reach the
// stream as before.
StderrCapture::StderrCapture() {
    // Flushed first so that text stdio buffered earlier reaches the real stream, not the capture.
    std::fflush(stderr);
    captured_ = ::memfd_create("kensa-decoder-messages", MFD_CLOEXEC);
    if (captured_ < 0) return;
    saved_ = ::dup(kStandardError);
    if (saved_ < 0 || ::dup2(captured_, kStandardError) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(captured_);
        saved_ = captured_ = -1;
    }
}

StderrCapture::~StderrCapture() { WriteAll(kStandardError, Take()); }

void StderrCapture::Restore() {
    // Flushed again so that text stdio still holds goes into the memory file before descriptor 2
    // is switched back.
    std::fflush(stderr);
    ::dup2(saved_, kStandardError);
    ::close(saved_);
    saved_ = -1;
}

std::string StderrCapture::Take() {
    // Returns "" when nothing was captured or Take() already ran, so the destructor writes nothing
    // twice.
    if (saved_ < 0) return {};
    Restore();
    std::string text = ReadFromStart(captured_);
    ::close(captured_);
    captured_ = -1;
    return text;
}

}  // namespace kensa
