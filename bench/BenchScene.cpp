/*
 * Builds the benchmark pictures from one photograph and writes each into a temporary folder on
 * first request; the folder is made once per process. SaveOnce skips writing when the file already
 * exists, so later calls only return its path. StartEngine starts the engine once, then on every
 * call reattaches the reader and places the scene as the first picture.
 */
#include "BenchScene.h"

#include <QColor>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

#include "engine/records/EngineState.h"
#include "operator/OperatorLogic.h"
#include "engine/tables/PolarTables.h"

namespace kensa::bench {

namespace {

constexpr const char* kPhoto = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
constexpr int kSceneX = 96;
constexpr int kSceneY = 40;
constexpr int kMoveX = 4;
constexpr int kMoveY = -3;
constexpr int kLargeWidth = 4000;
constexpr int kLargeHeight = 3000;
// The line's pictures: part of the photograph on a gray 640 x 480 canvas.
constexpr int kLineWidth = 640;
constexpr int kLineHeight = 480;
constexpr int kCanvasGray = 90;
constexpr int kPartX = 60, kPartY = 40, kPartWidth = 460, kPartHeight = 400;
constexpr int kPartLeft = 90, kPartTop = 40;

// Made once per process on first use. mkdtemp replaces the XXXXXX in place, which is why it gets
// the string's writable buffer; a failure throws.
const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kensa-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Removes the scratch folder when the program ends.
struct ScratchCleanup {
    ~ScratchCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    }
};

const QImage& Photo() {
    static const QImage photo = [] {
        QImage image(kPhoto);
        if (image.isNull()) throw std::runtime_error(std::string("cannot read ") + kPhoto);
        // Three bytes per pixel with no alpha, which the raw row copy in LinePictureFile relies
        // on.
        return image.convertToFormat(QImage::Format_RGB888);
    }();
    return photo;
}

std::string SaveOnce(const std::string& name, QImage (*make)(), const char* format = "BMP") {
    const std::string path = ScratchPath(name);
    // A file already on disk is reused as is, so make runs at most once per name while the folder
    // lives; a failed save throws.
    if (!std::filesystem::exists(path) && !make().save(QString::fromStdString(path), format))
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace

std::string ScratchPath(const std::string& name) {
    // Constructed on the first call, so its destructor runs at program exit.
    static ScratchCleanup cleanup;
    return (ScratchFolder() / name).string();
}

std::string SceneFile() {
    return SaveOnce("scene.bmp", [] { return Photo().copy(kSceneX, kSceneY, 320, 240); });
}

std::string MovedSceneFile() {
    // The same 320 x 240 cut shifted 4 right and 3 up, starting at (100, 37).
    return SaveOnce("moved.bmp",
                    [] { return Photo().copy(kSceneX + kMoveX, kSceneY + kMoveY, 320, 240); });
}

std::string LargePictureFile() {
    return SaveOnce("large.bmp", [] {
        return Photo().scaled(kLargeWidth, kLargeHeight, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    });
}

std::string LinePictureFile() {
    return SaveOnce(
        "line.png",
        [] {
            QImage canvas(kLineWidth, kLineHeight, QImage::Format_RGB888);
            canvas.fill(QColor(kCanvasGray, kCanvasGray, kCanvasGray));
            const QImage part = Photo().copy(kPartX, kPartY, kPartWidth, kPartHeight);
            // Rows are copied as raw bytes: the part's 460 pixels land at columns 90 to 549 of
            // canvas rows 40 to 439, inside the 640 x 480 canvas.
            for (int y = 0; y < kPartHeight; ++y)
                std::memcpy(canvas.scanLine(kPartTop + y) + 3 * kPartLeft, part.constScanLine(y), 3 * kPartWidth);
            return canvas;
        },
        "PNG");
}

EngineSession& StartEngine() {
    // Polar tables are prepared and the engine is started only on the first call.
    static EngineSession session = [] {
        PreparePolarTables();
        EngineSession s;
        s.engine = StartUpSession();
        return s;
    }();
    // Every call reattaches the reader and reloads the scene as the first picture, so each
    // benchmark starts from the scene picture.
    session.engine->SetPictureReader(&session.reader);
    InspectionEngine& engine = *session.engine;
    session.reader.ReadPicture(SceneFile(), engine.Picture().source);
    PlaceFirstPicture(engine, [&engine] { engine.ResetSlots(); });
    return session;
}

void RegisterFrame(EngineSession& session, Point press, Point release) {
    SetInspectFrame(*session.engine, press, release);
    RegisterWorkingSlot(*session.engine, SceneFile());
}

}  // namespace kensa::bench
