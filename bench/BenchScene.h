#pragma once
// Pictures the benchmarks work on, written once into a temporary folder, and the engine set
// up as the window sets it up.
#include <memory>
#include <string>

#include <kensa/Geometry.h>
#include "engine/InspectionEngine.h"
#include "platform/QtPictureReader.h"

namespace kensa::bench {

// A 320 x 240 cut of the astronaut photograph, and the same cut moved by a few pixels.
std::string SceneFile();
std::string MovedSceneFile();
// A 4000 x 3000 24-bit BMP of the photograph, enlarged.
std::string LargePictureFile();
// A 640 x 480 PNG: part of the photograph on a gray canvas, as a line camera delivers parts.
std::string LinePictureFile();
// A path in the scratch folder (removed at exit), for files a benchmark writes itself.
std::string ScratchPath(const std::string& name);

// The engine after start-up, with SceneFile loaded as the first picture.
struct EngineSession {
    QtPictureReader reader;
    std::unique_ptr<InspectionEngine> engine;
};
EngineSession& StartEngine();

// Draws the inspection frame from press to release and registers it on SceneFile. The frame
// is taken as given: the window's drag limit would stop at size class 2.
void RegisterFrame(EngineSession& session, Point press, Point release);

}  // namespace kensa::bench
