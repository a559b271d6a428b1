#pragma once
// Kensa's errors in Python: one exception class per kensa::Error subclass, under kensa.Error.
#include <pybind11/pybind11.h>

namespace kensa::python {

// Adds Error, PictureError, PictureSizeMismatch, RegistrationRefused and InternalError to
// `module` and translates every kensa::Error that reaches Python into the matching one.
void AddErrors(pybind11::module_& module);

// A str from text that should be UTF-8; a byte sequence that is not becomes U+FFFD, as in
// kensa-cli's lines.
pybind11::str TextOf(const std::string& text);

}  // namespace kensa::python
