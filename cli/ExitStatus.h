#pragma once
// kensa-cli's exit status: the worst thing that happened in the run.

namespace kensa::cli {

constexpr int kExitAllPassed = 0;    // every picture checked, every one OK
constexpr int kExitFileError = 1;    // a picture (or the reference) could not be read or written
constexpr int kExitUsage = 2;        // bad arguments, or a registration that was refused
constexpr int kExitRejected = 3;     // every picture checked, at least one NG or not confirmed

// What a batch met so far, turned into its exit status.
class BatchStatus {
public:
    void FileFailed() { fileFailed_ = true; }
    void Rejected() { rejected_ = true; }
    int ExitStatus() const {
        if (fileFailed_) return kExitFileError;
        return rejected_ ? kExitRejected : kExitAllPassed;
    }

private:
    bool fileFailed_ = false;
    bool rejected_ = false;
};

}  // namespace kensa::cli
