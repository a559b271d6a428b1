#pragma once
// Pictures handed over from Python: NumPy arrays as OpenCV and scikit-image hold them.
#include <string>

#include <pybind11/pybind11.h>

#include <kensa/kensa.h>

namespace kensa::python {

// A copy of `array` as a 24-bit picture. Takes uint8 arrays of H x W x 3 in blue-green-red
// order (what cv2.imread gives) and H x W gray arrays, whose level goes to all three channels;
// any strides (views such as rgb[..., ::-1] or picture[::2, ::2]). Throws TypeError when
// `array` is not a NumPy array and kensa::PictureError, naming the picture `name`, for
// another dtype, another shape, an empty array or one too large for a picture. Needs the GIL.
Bitmap24 PictureFromArray(const pybind11::handle& array, const std::string& name);

// A new uint8 H x W x 3 array in blue-green-red order holding `picture`.
pybind11::object ArrayFromPicture(const Bitmap24& picture);

}  // namespace kensa::python
