#pragma once
// Collects the warnings Qt's picture decoders give while a picture is decoded. Some decoders
// report damage only this way: a JPEG cut short is decoded to its end with gray rows, the reader
// reports success and the decoder warns "premature end of data segment".
#include <mutex>
#include <optional>
#include <string>

namespace kensa {

// While an object exists, warnings and critical messages that Qt's image reading categories (and
// the default category) give on the thread that created it are collected instead of printed;
// those categories are switched on for that time whatever the logging rules say. Messages of
// other threads pass on unchanged. One object at a time: a second one, on any thread, waits
// until the first has gone. Create and destroy it on the same thread.
class DecoderWarnings {
public:
    DecoderWarnings();
    ~DecoderWarnings();
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    // The first warning collected, if any.
    std::optional<std::string> First() const;

private:
    std::unique_lock<std::mutex> turn_;
};

}  // namespace kensa
