#include "platform/QtPictureReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include <kensa/Errors.h>
#include "pictures/PictureCoverage.h"
#include "pictures/PictureHeaders.h"
#include "pictures/PictureLimits.h"
#include "pictures/PictureRead.h"
#include "pictures/ReadWithoutQt.h"
#include "platform/DecoderWarnings.h"

namespace kensa {

namespace {

constexpr int64_t kBytesPerMegabyte = int64_t{1} << 20;

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason) {
    throw PictureError(fileName, reason);
}

std::string ReasonFor(QImageReader::ImageReaderError error) {
    switch (error) {
        case QImageReader::FileNotFoundError:
            return "the file does not exist";
        case QImageReader::DeviceError:
            return "the file cannot be opened for reading";
        case QImageReader::UnsupportedFormatError:
            return "the file is not a picture in a format that can be read";
        case QImageReader::InvalidDataError:
            return "the picture data is damaged or of a kind that cannot be read";
        case QImageReader::UnknownError:
            break;
    }
    return "the picture could not be read";
}

// Qt's allocation limit in bytes; 0 in megabytes means none.
std::optional<int64_t> AllocationLimitBytes() {
    const int64_t limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0) return std::nullopt;
    return limitMegabytes * kBytesPerMegabyte;
}

// A picture file larger than the decoded picture may be is refused before it is read.
uint64_t LargestFileSize() {
    const std::optional<int64_t> limit = AllocationLimitBytes();
    return limit ? static_cast<uint64_t>(*limit) : std::numeric_limits<uint64_t>::max();
}

// Fills `into`, which takes the picture's size, with the picture's rows.
void PackRows(const QImage& rgb, Bitmap24& into) {
    if (into.Width() != rgb.width() || into.Height() != rgb.height())
        into.SetSize(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        RgbRow row = into.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            row[x] = Rgb{static_cast<uint8_t>(qBlue(source[x])),
                             static_cast<uint8_t>(qGreen(source[x])),
                             static_cast<uint8_t>(qRed(source[x]))};
    }
}

// A picture the decoder warned about is refused with its warning, the most precise reason.
[[noreturn]] void RefuseDecoded(const std::string& fileName, const DecoderWarnings& warnings,
                                const std::string& reason) {
    if (const std::optional<std::string> warning = warnings.First())
        Fail(fileName, "the picture data is damaged or cut short: " + *warning);
    Fail(fileName, reason);
}

// The size the file's header declares, read by this reader for GIF, JPEG and XBM, and by Qt's
// reader for the other types; empty when neither tells.
std::optional<DeclaredSize> DeclaredSizeOf(const std::string& fileName,
                                           std::span<const uint8_t> bytes, QImageReader& reader,
                                           const DecoderWarnings& warnings) {
    if (IsGif(bytes)) return GifDeclaredSize(bytes);
    if (IsJpeg(bytes))
        if (const std::optional<DeclaredSize> size = JpegDeclaredSize(bytes)) return size;
    if (const std::optional<DeclaredSize> size = XbmDeclaredSize(bytes)) return size;
    if (!reader.canRead()) RefuseDecoded(fileName, warnings, ReasonFor(reader.error()));
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return DeclaredSize{size.width(), size.height()};
}

// GIF and XBM decoders make up the pixels their data lack without a word.
void CheckCoverage(std::span<const uint8_t> bytes, const QByteArray& format,
                   std::optional<DeclaredSize> size) {
    if (IsGif(bytes))
        CheckGifCoverage(bytes);
    else if (format == "xbm" && size)
        CheckXbmCoverage(bytes, size->width, size->height);
}

// Decodes with Qt's reader from memory, so that Qt never opens the path itself. A decoder that
// fails or warns refuses the picture, and so does a GIF or XBM file whose data do not cover the
// picture: its pixels would be made up.
void DecodeWithQt(const std::string& fileName, std::span<const uint8_t> bytes,
                  const SizeRules& rules, Bitmap24& into) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const DecoderWarnings warnings;
    try {
        const std::optional<DeclaredSize> size = DeclaredSizeOf(fileName, bytes, reader, warnings);
        if (size) CheckDeclaredSize(fileName, *size, rules);
        if (!reader.canRead()) RefuseDecoded(fileName, warnings, ReasonFor(reader.error()));
        CheckCoverage(bytes, reader.format(), size);
    } catch (const PictureDataError& defect) {
        Fail(fileName, defect.what());
    }
    QImage image;
    if (!reader.read(&image) || warnings.First())
        RefuseDecoded(fileName, warnings,
                      ReasonFor(reader.error()) + " (" + reader.errorString().toStdString() + ")");
    // A decoder may give another size than the header declared.
    CheckDeclaredSize(fileName, {image.width(), image.height()}, rules);
    // Alpha is dropped, not blended: a bitmap's colours stand as they are stored.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) Fail(fileName, "the picture could not be converted to 24 bits per pixel");
    PackRows(rgb, into);
}

}  // namespace

void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    ReadPicture(fileName, into, std::nullopt);
}

// Bitmaps are read by the shared bitmap code; Qt's own allocation limit bounds every picture.
void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into,
                                  std::optional<PictureSize> required) {
    const ReadRules rules{LargestFileSize(), {required, AllocationLimitBytes()}};
    ReadPictureWith(fileName, rules, file_, into,
                    [&](std::span<const uint8_t> bytes, Bitmap24& picture) {
                        if (IsPng(bytes))
                            ReadPngData(fileName, bytes, rules.size, picture);
                        else
                            DecodeWithQt(fileName, bytes, rules.size, picture);
                    });
}

}  // namespace kensa
