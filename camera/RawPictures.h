#pragma once
// A camera's raw frame turned into the 24-bit picture the engine takes. No camera library
// here: the camera source hands its buffers to these functions, and the tests call them on
// frames they make themselves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kensa/Bitmap24.h>

namespace kensa {

// The pixel formats a camera frame may come in (GenICam's names; RGB8 is also called
// RGB8Packed, BGR8 BGR8Packed). Each byte is one sample.
enum class RawFormat {
    Mono8,     // grey: blue = green = red = the sample
    Rgb8,      // red, green, blue per pixel
    Bgr8,      // blue, green, red per pixel: the picture's own order
    BayerRG8,  // colour filter mosaic whose top-left 2 x 2 cell is  R G / G B
    BayerGR8,  //                                                    G R / B G
    BayerBG8,  //                                                    B G / G R
    BayerGB8,  //                                                    G B / R G
};

// The format of a GenICam pixel format code (PFNC: Mono8 0x01080001, RGB8 0x02180014, BGR8
// 0x02180015, BayerGR8 0x01080008, BayerRG8 0x01080009, BayerGB8 0x0108000A, BayerBG8
// 0x0108000B); empty for any other.
std::optional<RawFormat> RawFormatFromCode(uint32_t code);
// Its GenICam name ("BayerRG8").
std::string_view RawFormatName(RawFormat format);
// The formats taken, for messages: "Mono8, RGB8, BGR8, BayerRG8, BayerGR8, BayerBG8, BayerGB8".
std::string RawFormatNames();
// Bytes per pixel: 1, or 3 for RGB8 and BGR8.
int RawBytesPerPixel(RawFormat format);

// The picture of `height` rows of `width` pixels in `format`, rows `rowStride` bytes apart
// (0: packed, width x bytes per pixel), from `data` of `size` bytes. Throws Error for a size
// below 1 x 1 (2 x 2 for a Bayer mosaic), a row stride shorter than a row, or a buffer too
// short for the rows.
//
// A Bayer mosaic is demosaiced bilinearly: each pixel keeps its own sample for its own colour,
// and each of its two other colours is the mean of the nearest pixels of that colour in its
// 3 x 3 neighbourhood (the 4 edge neighbours for green at a red or blue pixel, the 4 corner
// neighbours for blue at red and red at blue, the 2 in its row or the 2 in its column for red
// and blue at a green pixel), rounded half up. At the border the mosaic is mirrored about the
// outermost row and column (the pixel before column 0 is column 1), which keeps each mirrored
// pixel's colour. Integer arithmetic only: the same raw frame gives the same picture on every
// machine.
Bitmap24 DecodeRaw(RawFormat format, const uint8_t* data, size_t size, int width, int height,
                   size_t rowStride = 0);

}  // namespace kensa
