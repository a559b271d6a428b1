#pragma once
// Kensa's errors. One model throughout the library:
//  - a broken precondition (a value out of range, a frame that does not fit, an inspection
//    before a registration or of a picture that was refused) and a file that cannot be read
//    throw a subclass of kensa::Error, whose what() says what was wrong in words for a person;
//  - a verdict, OK or NG, is a value in a report, never an exception.
// An operation that throws leaves the inspector as it was before the call.
#include <stdexcept>
#include <string>

#include <kensa/Geometry.h>

namespace kensa {

// Base of every error Kensa raises itself. Handlers catch this, show what() and carry on.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error about one file: which file, and what was wrong. what() is "FILE: REASON" unless a
// subclass words it otherwise.
class FileError : public Error {
public:
    FileError(const std::string& fileName, const std::string& reason)
        : FileError(fileName, reason, fileName + ": " + reason) {}
    const std::string& fileName() const { return fileName_; }
    const std::string& reason() const { return reason_; }

protected:
    FileError(const std::string& fileName, const std::string& reason, const std::string& message)
        : Error(message), fileName_(fileName), reason_(reason) {}

private:
    std::string fileName_;
    std::string reason_;
};

// A picture file that could not be read.
class PictureError : public FileError {
public:
    using FileError::FileError;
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

// A file that could not be written (a recipe, an annotated picture). what() names the file and the reason.
// what() is "cannot write FILE: REASON".
class WriteError : public FileError {
public:
    WriteError(const std::string& fileName, const std::string& reason)
        : FileError(fileName, reason, "cannot write " + fileName + ": " + reason) {}
};

// A recipe file that could not be opened: the reason says what is wrong in it.
class RecipeError : public FileError {
public:
    using FileError::FileError;
};

// Why a registration was refused: the registered pattern, searched for in its own picture,
// was not found where it was drawn.
enum class RegistrationProblem {
    NearEdge,       // the frame lies too near the reference window's edge for the search to reach it
    LittleTexture,  // the pattern has too little texture to be found again
    Repeats,        // the pattern repeats elsewhere in the window: a second place scores nearly as well
};

// A registration that did not prove itself. The slot is left as it was before; what() says
// why in the operator's words.
class RegistrationRefused : public Error {
public:
    RegistrationRefused(RegistrationProblem problem, const std::string& message)
        : Error(message), problem_(problem) {}
    RegistrationProblem problem() const { return problem_; }

private:
    RegistrationProblem problem_;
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
