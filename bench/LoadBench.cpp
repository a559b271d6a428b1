// The load the window does for a large picture: read the file, shrink it for the view. As in the
// window, one reader reads every picture into the same bitmap, so from the second picture of a
// size on, no fresh memory is touched (a fresh 36 MB costs a page fault per page).
#include <benchmark/benchmark.h>

#include <kensa/Pictures.h>

#include "BenchScene.h"
#include "bitmap/BitmapUtils.h"
#include "platform/QtPictureReader.h"

namespace kensa::bench {

namespace {

constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;

// Reads `file` again and again into the same bitmap.
template <typename Reader>
void ReadRepeatedly(benchmark::State& state, const std::string& file) {
    Reader reader;
    Bitmap24 picture;
    for (auto _ : state) {
        reader.ReadPicture(file, picture);
        benchmark::DoNotOptimize(picture.Bits());
    }
}

void BM_ReadLargePicture(benchmark::State& state) { ReadRepeatedly<QtPictureReader>(state, LargePictureFile()); }
BENCHMARK(BM_ReadLargePicture)->Unit(benchmark::kMillisecond);

void BM_ResampleLargePicture(benchmark::State& state) {
    QtPictureReader reader;
    Bitmap24 picture;
    reader.ReadPicture(LargePictureFile(), picture);
    for (auto _ : state) {
        auto view = ResampleBitmap(picture, kViewWidth, kViewHeight);
        benchmark::DoNotOptimize(view->Bits());
    }
}
BENCHMARK(BM_ResampleLargePicture)->Unit(benchmark::kMillisecond);

void BM_LoadLargePicture(benchmark::State& state) {
    const std::string file = LargePictureFile();
    QtPictureReader reader;
    Bitmap24 picture;
    for (auto _ : state) {
        reader.ReadPicture(file, picture);
        auto view = ResampleBitmap(picture, kViewWidth, kViewHeight);
        benchmark::DoNotOptimize(view->Bits());
    }
}
BENCHMARK(BM_LoadLargePicture)->Unit(benchmark::kMillisecond);

// One picture of the line, as each reader decodes it.
template <typename Reader>
void BM_ReadLinePicture(benchmark::State& state) {
    ReadRepeatedly<Reader>(state, LinePictureFile());
}
BENCHMARK(BM_ReadLinePicture<QtPictureReader>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinePicture<FilePictureReader>)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kensa::bench
