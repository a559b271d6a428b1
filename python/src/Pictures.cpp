/*
 * Turns NumPy uint8 arrays into Bitmap24 pictures and pictures back into arrays. PictureFromArray
 * checks the type, dtype, shape, emptiness and size, each with its own message, before reading a
 * byte. It then picks a copy: Bitmap24::FromBgr for rows of packed blue-green-red triples, a
 * template with fixed strides for two common views, or a general stride walk for anything else.
 * Gray arrays go through the same copies with a channel stride of 0. ArrayFromPicture allocates a
 * fresh array and fills it row by row.
 */
#include "Pictures.h"

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <limits>

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace kensa::python {

namespace {

constexpr py::ssize_t kChannels = 3;

// Writes the shape as Python prints a tuple: a 1-D array of 5 gives "(5,)", a 2 x 3 one "(2, 3)".
std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Rows of blue-green-red triples, each pixel's bytes next to one another: the layout
// Bitmap24::FromBgr copies row by row.
bool HasBgrRows(const py::array& array) {
    // The row stride may exceed the packed width, for padded rows or a picture[::2] view, but not
    // fall below it: a width of 640 needs at least 1920. A negative row stride fails here and goes
    // to CopyPixels.
    return array.ndim() == 3 && array.strides(2) == 1 && array.strides(1) == kChannels &&
           array.strides(0) >= kChannels * array.shape(1);
}

// Any other layout, pixel by pixel: `channel` is the stride between a pixel's blue, green and
// red bytes, 0 for a gray array (one byte for all three).
Bitmap24 CopyStrided(const uint8_t* origin, int width, int height, std::ptrdiff_t row,
                     std::ptrdiff_t column, std::ptrdiff_t channel) {
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = origin + y * row;
        Rgb* to = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, from += column)
            to[x] = Rgb{from[0], from[channel], from[2 * channel]};
    }
    return picture;
}

// The same with the strides known, for the common layouts, which the compiler vectorises:
// rgb[..., ::-1] of a contiguous RGB array and a contiguous gray one.
template <std::ptrdiff_t kColumn, std::ptrdiff_t kChannel>
Bitmap24 CopyKnownStrides(const uint8_t* origin, int width, int height, std::ptrdiff_t row) {
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = origin + y * row;
        Rgb* to = picture.ScanLine(y);
        for (int x = 0; x < width; ++x)
            to[x] = Rgb{from[x * kColumn], from[x * kColumn + kChannel], from[x * kColumn + 2 * kChannel]};
    }
    return picture;
}

Bitmap24 CopyPixels(const py::array& array, const uint8_t* origin, int width, int height, bool gray) {
    const std::ptrdiff_t row = array.strides(0);
    const std::ptrdiff_t column = array.strides(1);
    // A 2-D array has no third stride; 0 makes the copies read its single byte for all three
    // channels.
    const std::ptrdiff_t channel = gray ? 0 : array.strides(2);
    // A gray view such as picture[::2, ::2] has column stride 2 and so takes CopyStrided.
    if (column == kChannels && channel == -1) return CopyKnownStrides<kChannels, -1>(origin, width, height, row);
    if (column == 1 && channel == 0) return CopyKnownStrides<1, 0>(origin, width, height, row);
    return CopyStrided(origin, width, height, row, column, channel);
}

// "list", "numpy.uint8": the type's name, with its module unless it is a built-in one.
std::string TypeName(const py::handle& object) {
    const py::handle type = py::type::handle_of(object);
    const auto module = type.attr("__module__").cast<std::string>();
    const auto name = type.attr("__qualname__").cast<std::string>();
    return module == "builtins" ? name : module + "." + name;
}

}  // namespace

Bitmap24 PictureFromArray(const py::handle& object, const std::string& name) {
    if (!py::isinstance<py::array>(object))
        throw py::type_error("the picture must be a NumPy array (uint8, H x W x 3 in BGR order or H x W gray), not " +
                             TypeName(object));
    const auto array = py::reinterpret_borrow<py::array>(object);
    const py::dtype dtype = array.dtype();
    // Only one-byte unsigned integers pass, so int8, bool (kind 'b') and uint16 are refused.
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        throw PictureError(name, "the picture must be an array of uint8, not " + dtype.attr("name").cast<std::string>());
    const bool gray = array.ndim() == 2;
    if (!gray && !(array.ndim() == 3 && array.shape(2) == kChannels))
        throw PictureError(name, "the picture must be an H x W x 3 (BGR) or H x W (gray) array, not one of shape " +
                                     ShapeText(array));
    if (array.shape(0) == 0 || array.shape(1) == 0)
        throw PictureError(name, "the picture has no pixels (shape " + ShapeText(array) + ")");
    // Bitmap24 takes int sides, so a side above INT_MAX is refused before the casts below.
    constexpr py::ssize_t kLargest = std::numeric_limits<int>::max();
    if (array.shape(0) > kLargest || array.shape(1) > kLargest)
        throw PictureError(name, "the picture of shape " + ShapeText(array) + " is too large");
    const int height = static_cast<int>(array.shape(0));
    const int width = static_cast<int>(array.shape(1));
    const auto* origin = static_cast<const uint8_t*>(array.data());
    try {
        if (HasBgrRows(array)) return Bitmap24::FromBgr(origin, width, height, array.strides(0));
        return CopyPixels(array, origin, width, height, gray);
    } catch (const PictureError&) {
        throw;
    } catch (const Error& refused) {  // a size the bitmap cannot hold
        throw PictureError(name, refused.what());
    }
}

py::object ArrayFromPicture(const Bitmap24& picture) {
    const auto height = static_cast<py::ssize_t>(picture.Height());
    const auto width = static_cast<py::ssize_t>(picture.Width());
    // A fresh C-ordered array, so each row is one run of width * 3 bytes that one memcpy per scan
    // line fills.
    py::array_t<uint8_t> array({height, width, py::ssize_t{3}});
    auto pixels = array.mutable_unchecked<3>();
    for (py::ssize_t y = 0; y < height; ++y)
        std::memcpy(pixels.mutable_data(y, 0, 0), picture.ScanLine(static_cast<int>(y)), static_cast<size_t>(width) * 3);
    return std::move(array);
}

}  // namespace kensa::python
