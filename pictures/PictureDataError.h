#pragma once
// A defect in a picture file's bytes, found by the reader's own checks. Standard library only.
#include <stdexcept>

namespace kensa {

// what() tells what is wrong, without the file's name.
class PictureDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kensa
