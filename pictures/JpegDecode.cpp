#include "pictures/JpegDecode.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <string>
#include <vector>

#include "pictures/PictureDataError.h"

namespace kensa {

namespace {

constexpr int kCmykChannels = 4;
constexpr unsigned kFullChannel = 255;

// A progressive file may hold any number of scans, each of which costs a pass over the whole
// picture; real ones have about ten, and this leaves room for any encoder's scan script.
constexpr int kMostScans = 500;

// The error manager of one read: libjpeg's fields first, then where to jump back to and the
// message that made it jump. Plain data, since libjpeg jumps out of its calls.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf leave{};
    std::array<char, JMSG_LENGTH_MAX> message{};
    bool tooManyScans = false;
};

JpegErrors& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

[[noreturn]] void KeepMessageAndLeave(j_common_ptr info) {
    JpegErrors& errors = ErrorsOf(info);
    info->err->format_message(info, errors.message.data());
    std::longjmp(errors.leave, 1);
}

// A warning (level -1) refuses the picture: libjpeg warns about damaged or missing data and
// fills in what is missing. Trace messages (levels 0 and up) are ignored.
void RefuseWarnings(j_common_ptr info, int level) {
    if (level < 0) KeepMessageAndLeave(info);
}

void PrintNothing(j_common_ptr) {}

void LimitScans(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMostScans) return;
    JpegErrors& errors = ErrorsOf(info);
    errors.tooManyScans = true;
    std::longjmp(errors.leave, 1);
}

// Reads from the file's bytes. Where they end before the data does, an end-of-image marker is
// made up without a warning of its own (as Qt's reader does), so that the decoder's warning
// names what was cut: a scan's data or a marker.
constexpr std::array<JOCTET, 2> kEndOfImage = {0xFF, JPEG_EOI};

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

boolean EndOfImageAfterTheFile(j_decompress_ptr info) {
    info->src->next_input_byte = kEndOfImage.data();
    info->src->bytes_in_buffer = kEndOfImage.size();
    return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    if (static_cast<size_t>(count) > info->src->bytes_in_buffer) {
        EndOfImageAfterTheFile(info);
        return;
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= static_cast<size_t>(count);
}

jpeg_source_mgr SourceOf(std::span<const uint8_t> file) {
    jpeg_source_mgr source{};
    source.next_input_byte = file.data();
    source.bytes_in_buffer = file.size();
    source.init_source = StartSource;
    source.fill_input_buffer = EndOfImageAfterTheFile;
    source.skip_input_data = SkipBytes;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = EndSource;
    return source;
}

// The decompressor of one read, reading from the file's bytes, destroyed with it (destroying
// one that was never made does nothing).
class JpegRead {
public:
    explicit JpegRead(std::span<const uint8_t> file) : source_(SourceOf(file)) {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = KeepMessageAndLeave;
        errors_.manager.emit_message = RefuseWarnings;
        errors_.manager.output_message = PrintNothing;
        progress_.progress_monitor = LimitScans;
    }
    ~JpegRead() { jpeg_destroy_decompress(&info_); }

    // Making the decompressor clears it but for its error manager: the source and the progress
    // monitor are set after.
    void Make() {
        jpeg_create_decompress(&info_);
        info_.src = &source_;
        info_.progress = &progress_;
    }
    JpegRead(const JpegRead&) = delete;
    JpegRead& operator=(const JpegRead&) = delete;

    j_decompress_ptr Info() { return &info_; }
    std::jmp_buf& Leave() { return errors_.leave; }
    bool IsCmyk() const {
        return info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    }
    [[noreturn]] void Refuse() const {
        if (errors_.tooManyScans)
            throw PictureDataError("the JPEG data have more than " + std::to_string(kMostScans) +
                                   " scans (a progressive picture has about ten)");
        throw PictureDataError(std::string("the picture data is damaged or cut short: ") +
                               errors_.message.data());
    }

private:
    JpegErrors errors_;
    jpeg_source_mgr source_;
    jpeg_progress_mgr progress_{};
    jpeg_decompress_struct info_{};
};

// The header, and the output Qt's reader asks for: blue, green, red rows (CMYK as it is).
bool ReadHeader(JpegRead& read) {
    if (setjmp(read.Leave())) return false;
    read.Make();
    j_decompress_ptr info = read.Info();
    jpeg_read_header(info, TRUE);
    info->out_color_space = read.IsCmyk() ? JCS_CMYK : JCS_EXT_BGR;
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
    return true;
}

bool Start(JpegRead& read) {
    if (setjmp(read.Leave())) return false;
    jpeg_start_decompress(read.Info());
    return true;
}

// Reads the rows into `rows`, one after the other, to the end of the file.
bool ReadRows(JpegRead& read, JSAMPROW* rows) {
    if (setjmp(read.Leave())) return false;
    j_decompress_ptr info = read.Info();
    while (info->output_scanline < info->output_height)
        jpeg_read_scanlines(info, rows + info->output_scanline,
                            info->output_height - info->output_scanline);
    jpeg_finish_decompress(info);
    return true;
}

// Adobe's CMYK is stored inverted: each channel is how much of the colour is left, scaled by
// what black leaves.
uint8_t FromInverted(uint8_t channel, uint8_t black) {
    return static_cast<uint8_t>(unsigned{channel} * black / kFullChannel);
}

void ConvertCmykRows(const std::vector<uint8_t>& cmyk, Bitmap24& picture) {
    const uint8_t* in = cmyk.data();
    for (int y = 0; y < picture.Height(); ++y) {
        RgbRow row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, in += kCmykChannels)
            row[x] = Rgb{FromInverted(in[2], in[3]), FromInverted(in[1], in[3]),
                         FromInverted(in[0], in[3])};
    }
}

std::vector<JSAMPROW> RowsOf(uint8_t* first, size_t rowBytes, int height) {
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = first + y * rowBytes;
    return rows;
}

std::vector<JSAMPROW> RowsOf(Bitmap24& picture) {
    return RowsOf(picture.Bits(), static_cast<size_t>(picture.BytesPerLine()), picture.Height());
}

}  // namespace

void DecodeJpeg(std::span<const uint8_t> file, const SizeCheck& checkSize, Bitmap24& into) {
    JpegRead read(file);
    if (!ReadHeader(read)) read.Refuse();
    checkSize({read.Info()->image_width, read.Info()->image_height});
    if (!Start(read)) read.Refuse();
    const j_decompress_ptr info = read.Info();
    Bitmap24 picture(static_cast<int>(info->output_width), static_cast<int>(info->output_height));
    std::vector<uint8_t> cmyk;
    std::vector<JSAMPROW> rows;
    if (read.IsCmyk()) {
        const size_t rowBytes = size_t{info->output_width} * kCmykChannels;
        cmyk.resize(rowBytes * info->output_height);
        rows = RowsOf(cmyk.data(), rowBytes, picture.Height());
    } else {
        rows = RowsOf(picture);
    }
    if (!ReadRows(read, rows.data())) read.Refuse();
    if (read.IsCmyk()) ConvertCmykRows(cmyk, picture);
    into = std::move(picture);
}

}  // namespace kensa
