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

#include "bitmap/Errors.h"
#include "platform/BmpCheck.h"
#include "platform/BmpDecode.h"
#include "platform/BmpHeader.h"
#include "platform/DecoderWarnings.h"
#include "platform/PictureEnds.h"
#include "platform/PictureFile.h"

namespace kensa {

namespace {

// The reader converts every picture through Qt's 32-bit RGB image before it packs the 24-bit rows.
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

// Refuses pictures whose decoded form would exceed Qt's allocation limit.
void CheckAllocationLimit(const std::string& fileName, int64_t width, int64_t height) {
    const std::optional<int64_t> limit = AllocationLimitBytes();
    if (!limit) return;
    const long double bytes = static_cast<long double>(width) * height * kDecodedBytesPerPixel;
    if (bytes > static_cast<long double>(*limit))
        Fail(fileName, "the picture is " + Describe(width, height) +
                           ", more than the reader's memory limit of " +
                           std::to_string(*limit / kBytesPerMegabyte) + " MB allows");
}

void CheckBmpSize(const std::string& fileName, const BmpHeader& header) {
    if (header.width == 0 || header.height == 0)
        Fail(fileName, "the picture has no pixels: its header gives " +
                           Describe(header.width, header.height));
    CheckAllocationLimit(fileName, header.width, header.height);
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

// A picture the decoder warned about is refused with its warning, the most precise reason.
[[noreturn]] void RefuseDecoded(const std::string& fileName, const DecoderWarnings& warnings,
                                const std::string& reason) {
    if (const std::optional<std::string> warning = warnings.First())
        Fail(fileName, "the picture data is damaged or cut short: " + *warning);
    Fail(fileName, reason);
}

// Decodes with Qt's reader from memory, so that Qt never opens the path itself. A decoder that
// fails or warns refuses the picture, and so does a file that ends early for a decoder that
// would say nothing: its pixels may be made up.
void DecodeWithQt(const std::string& fileName, std::span<const uint8_t> bytes,
                  const QByteArray& format, Bitmap24& into) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const DecoderWarnings warnings;
    if (!reader.canRead()) RefuseDecoded(fileName, warnings, ReasonFor(reader.error()));
    if (const std::optional<std::string> cut = WhyCutShort(reader.format().toStdString(), bytes))
        Fail(fileName, *cut);
    const QSize size = reader.size();
    if (size.isValid()) CheckAllocationLimit(fileName, size.width(), size.height());
    QImage image;
    if (!reader.read(&image) || warnings.First())
        RefuseDecoded(fileName, warnings,
                      ReasonFor(reader.error()) + " (" + reader.errorString().toStdString() + ")");
    // Alpha is dropped, not blended: a bitmap's colours stand as they are stored.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) Fail(fileName, "the picture could not be converted to 24 bits per pixel");
    PackRows(rgb, into);
}

// Qt's bitmap decoder fills in what a damaged file lacks (missing rows, stray run-length codes,
// colours past the palette) without a word, so the file is checked in full first.
void ReadBmp(const std::string& fileName, std::span<const uint8_t> file, Bitmap24& into) {
    const std::optional<BmpHeader> header = ParseBmpHeader(file.data(), file.size());
    if (header) CheckBmpSize(fileName, *header);
    try {
        ValidateBmp(file);  // refuses a file whose header does not parse
    } catch (const BmpFormatError& defect) {
        Fail(fileName, defect.what());
    }
    const BmpHeader& valid = *header;
    if (DecodesBmpItself(valid))
        DecodeBmp(valid, file, into);
    else
        DecodeWithQt(fileName, file, "bmp", into);
}

// Refusals of a headerless bitmap say that byte counts include the header it was given.
void ReadHeaderlessBmp(const std::string& fileName, std::span<const uint8_t> headerless,
                       Bitmap24& into) {
    const std::vector<uint8_t> file = WithBmpFileHeader(headerless);
    try {
        ReadBmp(fileName, file, into);
    } catch (const PictureError& e) {
        Fail(fileName, "the file is a bitmap without its " + std::to_string(kBmpFileHeaderBytes) +
                           "-byte file header; counted with that header, " + e.reason());
    }
}

void ReadFile(const std::string& fileName, FileBytes& file, Bitmap24& into) {
    ReadPictureFile(fileName, LargestFileSize(), file);
    const std::span<const uint8_t> bytes = file.Bytes();
    if (IsBmp(bytes))
        ReadBmp(fileName, bytes, into);
    else if (HasHeaderlessSuffix(fileName))
        ReadHeaderlessBmp(fileName, bytes, into);
    else
        DecodeWithQt(fileName, bytes, QByteArray(), into);
}

}  // namespace

// A picture too large for a bitmap (KensaError) is a picture that cannot be read.
void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    try {
        ReadFile(fileName, file_, into);
    } catch (const PictureError&) {
        throw;
    } catch (const KensaError& e) {
        Fail(fileName, e.what());
    }
}

}  // namespace kensa
