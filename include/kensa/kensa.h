#pragma once
// Kensa: visual inspection of pictures. This header brings in the whole public interface:
//   <kensa/Inspector.h>      the inspector: register a pattern, inspect pictures, read barcodes
//   <kensa/Reports.h>        what an inspection and a barcode read give back
//   <kensa/Bitmap24.h>       pictures in memory (24-bit, blue-green-red), also from BGR buffers
//   <kensa/Pictures.h>       reading BMP, PNG and JPEG files (library Kensa::pictures)
//   <kensa/PictureReader.h>  where an inspector's picture files come from
//   <kensa/Errors.h>         the errors, and the one model they follow
//   <kensa/Geometry.h>       points, rectangles, sizes
//   <kensa/Version.h>        KENSA_VERSION_MAJOR/MINOR/PATCH and kensa::Version()
#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include <kensa/Geometry.h>
#include <kensa/Inspector.h>
#include <kensa/PictureReader.h>
#include <kensa/Reports.h>
#include <kensa/Version.h>
