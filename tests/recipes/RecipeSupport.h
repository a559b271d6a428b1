#pragma once
// Shared by the recipe tests: photographs of tests/data, a scratch folder, inspectors set up on
// the linked scene, and comparisons of reports field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <kensa/Inspector.h>
#include <kensa/Reports.h>

#include "support/TemporaryFolder.h"

namespace kensa::test {

std::filesystem::path DataPath(const std::string& relative);
// A picture of tests/data, read by the library's own reader.
Bitmap24 DataPicture(const std::string& relative);

std::string ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const std::string& bytes);
std::set<std::string> Names(const std::filesystem::path& folder);

// A fresh folder under the temporary folder, removed afterwards.
using RecipeFolder = test::TemporaryFolderTest;

// The scene of tests/data/linked: a photographed part with a Code 39 label ("TEST") beside it,
// and copies of it moved and turned by known amounts.
struct MovedScene {
    std::string file;       // under tests/data/linked
    double clockwiseDeg;    // the scene's turn
};
const std::vector<MovedScene>& MovedScenes();
constexpr const char* kSceneReference = "linked/scene_ref.png";
constexpr const char* kSceneLabel = "TEST";
// Slot 1 the part's pattern, slot 2 the label, following slot 1 when `linked`.
Inspector SceneInspector(bool linked);

// Every field but the measured times.
void ExpectSameReport(const InspectionReport& expected, const InspectionReport& actual, const std::string& where);
void ExpectSameReport(const BarcodeReport& expected, const BarcodeReport& actual, const std::string& where);
void ExpectSameResults(const std::vector<SlotResult>& expected, const std::vector<SlotResult>& actual,
                       const std::string& where);

// Takes `picture` and inspects every slot.
std::vector<SlotResult> InspectPicture(Inspector& inspector, const Bitmap24& picture, const std::string& name);

// Gap between two angles in degrees, folded into 0..180.
double AngleGap(double a, double b);

}  // namespace kensa::test
