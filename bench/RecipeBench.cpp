// Recipe files: opening one until the inspector is ready to inspect (OpenRecipe from the file),
// reading one without setting anything up (ReadRecipe), and saving one (SaveRecipe). The
// recipes are registered on pictures tiled from scikit-image's photographs at their own size,
// 640 x 480 and 4000 x 3000, with the reference window on the astronaut in the top-left tile:
// the slots' settings and windows are the same in both, only the picture's size differs.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

#include "BenchScene.h"

namespace kensa::bench {

namespace {

constexpr const char* kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
// The tiles, row by row from the top-left corner, over and over; each in a cell of its own.
constexpr const char* kTiles[] = {"astronaut.png", "coffee.png",  "chelsea.png",
                                  "camera.png",    "rocket.jpg",  "motorcycle_left.png",
                                  "brick.png",     "gravel.png"};
constexpr int kCell = 512;

constexpr Point kWindow{96, 40};
struct Frame {
    Point first;
    Point second;
};
// Pattern frames of the reference window that registration proves on the astronaut (the first
// one is the engine benchmarks' class 1 frame), and the region of a barcode slot that follows
// the first pattern.
constexpr Frame kPatternFrames[] = {{{100, 80}, {180, 120}},
                                    {{40, 150}, {120, 190}},
                                    {{190, 40}, {270, 80}},
                                    {{200, 140}, {240, 220}}};
constexpr Rect kBarcodeRegion{10, 196, 309, 230};

Bitmap24 Photo(const char* name) {
    const std::string path = std::string(kPhotoFolder) + name;
    QImage image(QString::fromStdString(path));
    if (image.isNull()) throw std::runtime_error("cannot read " + path);
    image = image.convertToFormat(QImage::Format_BGR888);
    return Bitmap24::FromBgr(image.constBits(), image.width(), image.height(), image.bytesPerLine());
}

Bitmap24 TiledPicture(int width, int height) {
    static const std::vector<Bitmap24> tiles = [] {
        std::vector<Bitmap24> photos;
        for (const char* name : kTiles) photos.push_back(Photo(name));
        return photos;
    }();
    Bitmap24 picture(width, height);
    size_t next = 0;
    for (int y = 0; y < height; y += kCell)
        for (int x = 0; x < width; x += kCell) picture.Draw(x, y, tiles[next++ % tiles.size()]);
    return picture;
}

// An inspector registered on the tiled picture: 1 to 4 pattern slots, and with 5 slots a
// barcode slot that follows slot 1 last.
Inspector RegisteredInspector(int width, int height, int slotCount) {
    Inspector inspector;
    inspector.UsePicture(TiledPicture(width, height), "tiled");
    inspector.PlaceReferenceWindow(kWindow);
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (slot > 1) inspector.AddSlot();
        if (slot <= static_cast<int>(std::size(kPatternFrames))) {
            const Frame& frame = kPatternFrames[slot - 1];
            inspector.SetInspectionFrame(frame.first, frame.second);
            inspector.Register();
            inspector.SetStrictness(60, 70);
        } else {
            BarcodeSettings settings;
            settings.region = kBarcodeRegion;
            settings.expected = "KENSA-7";
            inspector.RegisterBarcode(settings);
            inspector.FollowSlot(1);
        }
    }
    return inspector;
}

// The recipe of `state`'s picture width (the height is three quarters of it) and slot count,
// saved once.
std::string RecipeFile(const benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int slotCount = static_cast<int>(state.range(1));
    const std::string path = ScratchPath("recipe-" + std::to_string(width) + "-" + std::to_string(slotCount) + ".kensa");
    static std::vector<std::string> saved;
    if (std::find(saved.begin(), saved.end(), path) == saved.end()) {
        SaveRecipe(RegisteredInspector(width, width * 3 / 4, slotCount), path);
        saved.push_back(path);
    }
    return path;
}

void RecipeArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "slots"})->ArgsProduct({{640, 4000}, {1, 5}})->Unit(benchmark::kMillisecond);
}

// Until the inspector is ready; giving it up again (its pictures' memory) is not timed.
void BM_OpenRecipe(benchmark::State& state) {
    const std::string path = RecipeFile(state);
    std::optional<Inspector> opened;
    for (auto _ : state) {
        opened.emplace(OpenRecipe(path));
        benchmark::DoNotOptimize(opened->SlotCount());
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRecipe)->Apply(RecipeArguments);

void BM_ReadRecipe(benchmark::State& state) {
    const std::string path = RecipeFile(state);
    for (auto _ : state) {
        Recipe recipe = ReadRecipe(path);
        benchmark::DoNotOptimize(recipe.slotList.data());
    }
}
BENCHMARK(BM_ReadRecipe)->Apply(RecipeArguments);

// A save from the inspector: its recipe, each window as PNG, the JSON, the file written whole
// through a temporary file and flushed to the disk.
void BM_SaveRecipe(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const Inspector inspector = RegisteredInspector(width, width * 3 / 4, static_cast<int>(state.range(1)));
    const std::string path = ScratchPath("saved-" + std::to_string(width) + ".kensa");
    for (auto _ : state) SaveRecipe(inspector, path);
}
BENCHMARK(BM_SaveRecipe)->Apply(RecipeArguments);

}  // namespace

}  // namespace kensa::bench
