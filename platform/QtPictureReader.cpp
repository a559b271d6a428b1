#include "platform/QtPictureReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "bitmap/Errors.h"
#include "platform/BmpCheck.h"
#include "platform/BmpHeader.h"

namespace kensa {

namespace {

// The reader converts every picture through Qt's 32-bit RGB image before it packs the 24-bit rows.
constexpr int64_t kDecodedBytesPerPixel = 4;
constexpr int64_t kBytesPerMegabyte = int64_t{1} << 20;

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

void CheckFileExists(const std::string& fileName, const QFileInfo& info) {
    if (!info.exists()) Fail(fileName, ReasonFor(QImageReader::FileNotFoundError));
    if (info.isFile() && info.size() == 0) Fail(fileName, "the file is empty (0 bytes)");
}

std::optional<BmpHeader> ReadBmpHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(kBmpHeaderProbeBytes);
    return ParseBmpHeader(reinterpret_cast<const uint8_t*>(head.constData()),
                          static_cast<size_t>(head.size()));
}

// Refuses pictures whose decoded form would exceed Qt's allocation limit (0: no limit).
void CheckAllocationLimit(const std::string& fileName, int64_t width, int64_t height) {
    const int64_t limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0) return;
    const long double bytes = static_cast<long double>(width) * height * kDecodedBytesPerPixel;
    if (bytes > static_cast<long double>(limitMegabytes * kBytesPerMegabyte))
        Fail(fileName, "the picture is " + Describe(width, height) +
                           ", more than the reader's memory limit of " +
                           std::to_string(limitMegabytes) + " MB allows");
}

void CheckPictureSize(const std::string& fileName, const QImageReader& reader,
                      const std::optional<BmpHeader>& bmp) {
    if (bmp && (bmp->width == 0 || bmp->height == 0))
        Fail(fileName,
             "the picture has no pixels: its header gives " + Describe(bmp->width, bmp->height));
    const QSize size = reader.size();
    if (size.isValid())
        CheckAllocationLimit(fileName, size.width(), size.height());
    else if (bmp)
        CheckAllocationLimit(fileName, bmp->width, bmp->height);
}

// Qt's bitmap decoder fills in what a damaged file lacks (missing rows, stray run-length codes,
// colours past the palette) without a word; the file is checked in full first. It is mapped
// rather than copied where the system allows.
void CheckBmpFile(const std::string& fileName, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail(fileName, ReasonFor(QImageReader::DeviceError));
    QByteArray copy;
    const uchar* bytes = file.map(0, file.size());
    qint64 count = file.size();
    if (bytes == nullptr) {
        copy = file.readAll();
        bytes = reinterpret_cast<const uchar*>(copy.constData());
        count = copy.size();
    }
    try {
        ValidateBmp(std::span<const uint8_t>(bytes, static_cast<size_t>(count)));
    } catch (const BmpFormatError& defect) {
        Fail(fileName, defect.what());
    }
}

Bitmap24 PackRows(const QImage& rgb) {
    Bitmap24 picture(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        PTripleArray row = picture.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            row[x] = TTriple{static_cast<uint8_t>(qBlue(source[x])),
                             static_cast<uint8_t>(qGreen(source[x])),
                             static_cast<uint8_t>(qRed(source[x]))};
    }
    return picture;
}

Bitmap24 ReadAs24Bit(const std::string& fileName) {
    const QString path =
        QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
    const QFileInfo info(path);
    CheckFileExists(fileName, info);

    QImageReader reader(path);
    if (!reader.canRead()) Fail(fileName, ReasonFor(reader.error()));
    const bool isBmp = reader.format() == "bmp";
    const std::optional<BmpHeader> bmp = isBmp ? ReadBmpHeader(path) : std::nullopt;
    CheckPictureSize(fileName, reader, bmp);
    if (isBmp) CheckBmpFile(fileName, path);

    QImage image;
    if (!reader.read(&image)) Fail(fileName, ReasonFor(reader.error()));
    // Alpha is dropped, not blended: a bitmap's colours stand as they are stored.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) Fail(fileName, "the picture could not be converted to 24 bits per pixel");
    return PackRows(rgb);
}

}  // namespace

void QtPictureReader::ReadPicture(const std::string& fileName, Bitmap24& into) {
    Bitmap24 picture = ReadAs24Bit(fileName);
    std::swap(into, picture);
}

}  // namespace kensa
