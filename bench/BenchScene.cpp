#include "BenchScene.h"

#include <QImage>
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
        return image.convertToFormat(QImage::Format_RGB888);
    }();
    return photo;
}

std::string SaveOnce(const std::string& name, QImage (*make)()) {
    const std::string path = ScratchPath(name);
    if (!std::filesystem::exists(path) && !make().save(QString::fromStdString(path), "BMP"))
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace

std::string ScratchPath(const std::string& name) {
    static ScratchCleanup cleanup;
    return (ScratchFolder() / name).string();
}

std::string SceneFile() {
    return SaveOnce("scene.bmp", [] { return Photo().copy(kSceneX, kSceneY, 320, 240); });
}

std::string MovedSceneFile() {
    return SaveOnce("moved.bmp",
                    [] { return Photo().copy(kSceneX + kMoveX, kSceneY + kMoveY, 320, 240); });
}

std::string LargePictureFile() {
    return SaveOnce("large.bmp", [] {
        return Photo().scaled(kLargeWidth, kLargeHeight, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    });
}

EngineSession& StartEngine() {
    static EngineSession session = [] {
        PreparePolarTables();
        EngineSession s;
        s.engine = StartUpSession();
        return s;
    }();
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
