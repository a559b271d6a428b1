#pragma once
#include <stdexcept>
#include <string>

namespace kensa {

// Base of every error the project raises itself. Handlers catch this, show what() and carry on.
class KensaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture file that could not be read. what() names the file and the reason.
class PictureError : public KensaError {
public:
    PictureError(const std::string& fileName, const std::string& reason)
        : KensaError(fileName + ": " + reason), fileName_(fileName), reason_(reason) {}
    const std::string& fileName() const { return fileName_; }
    const std::string& reason() const { return reason_; }

private:
    std::string fileName_;
    std::string reason_;
};

// A failed internal assertion, reported like the toolkit's assertion facility:
// the message plus the unit and line that raised it.
class AssertionError : public KensaError {
public:
    AssertionError(const std::string& message, const std::string& unit, int line)
        : KensaError(message + " (" + unit + ", line " + std::to_string(line) + ")"),
          unit_(unit), line_(line) {}
    const std::string& unit() const { return unit_; }
    int line() const { return line_; }

private:
    std::string unit_;
    int line_;
};

}  // namespace kensa
