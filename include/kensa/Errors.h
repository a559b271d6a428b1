#pragma once
#include <stdexcept>
#include <string>

#include <kensa/Geometry.h>

namespace kensa {

// Base of every error the project raises itself. Handlers catch this, show what() and carry on.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture file that could not be read. what() names the file and the reason.
class PictureError : public Error {
public:
    PictureError(const std::string& fileName, const std::string& reason)
        : Error(fileName + ": " + reason), fileName_(fileName), reason_(reason) {}
    const std::string& fileName() const { return fileName_; }
    const std::string& reason() const { return reason_; }

private:
    std::string fileName_;
    std::string reason_;
};

// "the picture is W x H pixels, the reference W x H": why a picture of another size is refused.
inline std::string SizeMismatchText(PictureSize required, PictureSize declared) {
    const auto text = [](PictureSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); };
    return "the picture is " + text(declared) + " pixels, the reference " + text(required);
}

// A picture refused because its size is not the one required, told from its header before it
// is decoded where the reader can. The reason names both sizes (SizeMismatchText).
class PictureSizeMismatch : public PictureError {
public:
    PictureSizeMismatch(const std::string& fileName, PictureSize required, PictureSize declared)
        : PictureError(fileName, SizeMismatchText(required, declared)), required_(required), declared_(declared) {}
    PictureSize required() const { return required_; }
    PictureSize declared() const { return declared_; }

private:
    PictureSize required_;
    PictureSize declared_;
};

// A failed internal assertion, reported like the toolkit's assertion facility:
// the message plus the unit and line that raised it.
class AssertionError : public Error {
public:
    AssertionError(const std::string& message, const std::string& unit, int line)
        : Error(message + " (" + unit + ", line " + std::to_string(line) + ")"),
          unit_(unit), line_(line) {}
    const std::string& unit() const { return unit_; }
    int line() const { return line_; }

private:
    std::string unit_;
    int line_;
};

}  // namespace kensa
