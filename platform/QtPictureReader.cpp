#include "platform/QtPictureReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include <kensa/Errors.h>
#include "platform/BmpCheck.h"
#include "platform/BmpDecode.h"
#include "platform/BmpHeader.h"
#include "platform/DecoderWarnings.h"
#include "platform/PictureCoverage.h"
#include "platform/PictureHeaders.h"
#include "platform/PictureFile.h"
#include "platform/StderrCapture.h"

namespace kensa {

namespace {

// The memory one picture may take while it is read: the decoder's picture and its own buffers,
// the conversion to 32-bit RGB and the 24-bit bitmap. A pixel costs at most 4 bytes in the
// decoder's picture, 4 in the conversion, 3 in the bitmap and up to 5 in a decoder's buffers (a
// progressive JPEG keeps every coefficient of the picture), 16 in all: the budget holds a
// picture of 8192 x 8192 pixels.
constexpr int64_t kPictureBudgetBytes = int64_t{1} << 30;
constexpr int64_t kBytesPerPixelRead = 16;

// Qt's allocation limit counts the decoder's 32-bit picture alone.
constexpr int64_t kDecodedBytesPerPixel = 4;
constexpr int64_t kBytesPerMegabyte = int64_t{1} << 20;

// Qt reads a bitmap without its file header (a DIB) when the file name ends so.
constexpr const char* kHeaderlessSuffix = ".dib";

std::string Describe(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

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

// Refuses pictures whose reading would take more than the budget, or whose decoded form would
// exceed Qt's allocation limit.
void CheckMemory(const std::string& fileName, DeclaredSize size) {
    const long double pixels = static_cast<long double>(size.width) * size.height;
    if (pixels * kBytesPerPixelRead > kPictureBudgetBytes)
        Fail(fileName, "the picture is " + Describe(size.width, size.height) +
                           ", more than the memory limit of " +
                           std::to_string(kPictureBudgetBytes / kBytesPerMegabyte) +
                           " MB for reading one picture allows (" +
                           std::to_string(kPictureBudgetBytes / kBytesPerPixelRead) + " pixels)");
    const std::optional<int64_t> limit = AllocationLimitBytes();
    if (limit && pixels * kDecodedBytesPerPixel > static_cast<long double>(*limit))
        Fail(fileName, "the picture is " + Describe(size.width, size.height) +
                           ", more than the reader's memory limit of " +
                           std::to_string(*limit / kBytesPerMegabyte) + " MB allows");
}

PictureSize Clamped(DeclaredSize size) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    return {static_cast<int32_t>(std::clamp<int64_t>(size.width, 0, kLargest)),
            static_cast<int32_t>(std::clamp<int64_t>(size.height, 0, kLargest))};
}

// What a picture's header declares decides, before anything is decoded: a picture of another
// size than the one required, or too large to read, is refused.
void CheckDeclaredSize(const std::string& fileName, DeclaredSize size,
                       std::optional<PictureSize> required) {
    if (required && (size.width != required->width || size.height != required->height))
        throw PictureSizeMismatch(fileName, *required, Clamped(size));
    CheckMemory(fileName, size);
}

bool IsBmp(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool HasHeaderlessSuffix(const std::string& fileName) {
    const std::string suffix = kHeaderlessSuffix;
    if (fileName.size() < suffix.size()) return false;
    const auto sameLetter = [](char lower, char any) {
        return lower == std::tolower(static_cast<unsigned char>(any));
    };
    return std::equal(suffix.begin(), suffix.end(), fileName.end() - suffix.size(), sameLetter);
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

// What the decoders say while a picture is decoded: Qt's warnings, and for a PNG what libpng
// prints to the standard error stream itself (its errors). Only libpng does so; the stream is
// left alone for the others, so that nothing else printed meanwhile is held back.
struct DecoderMessages {
    explicit DecoderMessages(bool png) {
        if (png) printed.emplace();
    }
    std::string TakePrinted() { return printed ? printed->Take() : std::string(); }
    DecoderWarnings warnings;
    std::optional<StderrCapture> printed;
};

std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// A picture the decoder warned about is refused with its warning, the most precise reason, or
// with what its library printed.
[[noreturn]] void RefuseDecoded(const std::string& fileName, DecoderMessages& messages,
                                const std::string& reason) {
    const std::string printed = FirstLine(messages.TakePrinted());
    if (const std::optional<std::string> warning = messages.warnings.First())
        Fail(fileName, "the picture data is damaged or cut short: " + *warning);
    if (!printed.empty()) Fail(fileName, "the picture data is damaged: " + printed);
    Fail(fileName, reason);
}

// The size the file's header declares, read by this reader for PNG (whose chunks are walked
// first: a chunk claiming more bytes than the file has makes the decoder reserve them), GIF,
// JPEG and XBM, and by Qt's reader for the other types; empty when neither tells.
std::optional<DeclaredSize> DeclaredSizeOf(const std::string& fileName,
                                           std::span<const uint8_t> bytes, QImageReader& reader,
                                           DecoderMessages& messages) {
    if (IsPng(bytes)) return WalkPngChunks(bytes);
    if (IsGif(bytes)) return GifDeclaredSize(bytes);
    if (IsJpeg(bytes))
        if (const std::optional<DeclaredSize> size = JpegDeclaredSize(bytes)) return size;
    if (const std::optional<DeclaredSize> size = XbmDeclaredSize(bytes)) return size;
    if (!reader.canRead()) RefuseDecoded(fileName, messages, ReasonFor(reader.error()));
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
                  const QByteArray& format, std::optional<PictureSize> required, Bitmap24& into) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    DecoderMessages messages(IsPng(bytes));
    try {
        const std::optional<DeclaredSize> size = DeclaredSizeOf(fileName, bytes, reader, messages);
        if (size) CheckDeclaredSize(fileName, *size, required);
        if (!reader.canRead()) RefuseDecoded(fileName, messages, ReasonFor(reader.error()));
        CheckCoverage(bytes, reader.format(), size);
    } catch (const PictureDataError& defect) {
        Fail(fileName, defect.what());
    }
    QImage image;
    if (!reader.read(&image) || messages.warnings.First())
        RefuseDecoded(fileName, messages,
                      ReasonFor(reader.error()) + " (" + reader.errorString().toStdString() + ")");
    // A decoder may give another size than the header declared.
    CheckDeclaredSize(fileName, {image.width(), image.height()}, required);
    // Alpha is dropped, not blended: a bitmap's colours stand as they are stored.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) Fail(fileName, "the picture could not be converted to 24 bits per pixel");
    PackRows(rgb, into);
}

// Qt's bitmap decoder fills in what a damaged file lacks (missing rows, stray run-length codes,
// colours past the palette) without a word, so the file is checked in full first: the headers,
// then the size they declare, then the pixel data.
void ReadBmp(const std::string& fileName, std::span<const uint8_t> file,
             std::optional<PictureSize> required, Bitmap24& into) {
    BmpHeader header;
    try {
        header = CheckBmpHeaders(file);
        CheckDeclaredSize(fileName, {header.width, header.height}, required);
        CheckBmpData(header, file);
    } catch (const BmpFormatError& defect) {
        Fail(fileName, defect.what());
    }
    if (DecodesBmpItself(header))
        DecodeBmp(header, file, into);
    else
        DecodeWithQt(fileName, file, "bmp", required, into);
}

// Refusals of a headerless bitmap say that byte counts include the header it was given.
void ReadHeaderlessBmp(const std::string& fileName, std::span<const uint8_t> headerless,
                       std::optional<PictureSize> required, Bitmap24& into) {
    const std::vector<uint8_t> file = WithBmpFileHeader(headerless);
    try {
        ReadBmp(fileName, file, required, into);
    } catch (const PictureSizeMismatch&) {
        throw;
    } catch (const PictureError& e) {
        Fail(fileName, "the file is a bitmap without its " + std::to_string(kBmpFileHeaderBytes) +
                           "-byte file header; counted with that header, " + e.reason());
    }
}

void ReadFile(const std::string& fileName, FileBytes& file, std::optional<PictureSize> required,
              Bitmap24& into) {
    ReadPictureFile(fileName, LargestFileSize(), file);
    const std::span<const uint8_t> bytes = file.Bytes();
    if (IsBmp(bytes))
        ReadBmp(fileName, bytes, required, into);
    else if (HasHeaderlessSuffix(fileName))
        ReadHeaderlessBmp(fileName, bytes, required, into);
    else
        DecodeWithQt(fileName, bytes, QByteArray(), required, into);
}

}  // namespace

void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    ReadPicture(fileName, into, std::nullopt);
}

// A picture too large for a bitmap (Error) is a picture that cannot be read.
void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into,
                                  std::optional<PictureSize> required) {
    try {
        ReadFile(fileName, file_, required, into);
    } catch (const PictureError&) {
        throw;
    } catch (const Error& e) {
        Fail(fileName, e.what());
    }
}

}  // namespace kensa
