/*
 * Defines the shared per-line text array and the decoder's default constructor.
 */
#include "barcode/BarCodeDecode39U.h"

namespace kensa {

std::array<std::string, 5> LineText;

TDeCode39::TDeCode39() = default;

std::string TDeCode39::Code39(const TImgAry&, TRect) { return {}; }

}  // namespace kensa
