#include "RecipeSupport.h"


#include <cmath>
#include <fstream>
#include <sstream>

#include <kensa/Pictures.h>

namespace kensa::test {

namespace fs = std::filesystem;

fs::path DataPath(const std::string& relative) { return fs::path(KENSA_TEST_DATA) / relative; }

Bitmap24 DataPicture(const std::string& relative) { return ReadPicture(DataPath(relative).string()); }

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

const std::vector<MovedScene>& MovedScenes() {
    static const std::vector<MovedScene> scenes = {
        {"linked/scene_moved_-12_-7.png", 0.0},
        {"linked/scene_turn4.png", 4.0},
        {"linked/scene_turn-9.png", -9.0},
        {"linked/scene_turn15.png", 15.0},
    };
    return scenes;
}

Inspector SceneInspector(bool linked) {
    Inspector inspector;
    inspector.UsePicture(DataPicture(kSceneReference), kSceneReference);
    inspector.PlaceReferenceWindow({80, 60});
    inspector.SetInspectionFrame({60, 30}, {180, 110});
    inspector.Register();
    inspector.SetStrictness(60, 70);
    inspector.AddSlot();
    BarcodeSettings label;
    label.region = {37, 150, 281, 205};
    label.expected = kSceneLabel;
    inspector.RegisterBarcode(label);
    if (linked) inspector.FollowSlot(1);
    return inspector;
}

namespace {

// The result line without its takt time, which is measured.
std::string WithoutTakt(const std::string& line) { return line.substr(0, line.find("タクト")); }

}  // namespace

void ExpectSameReport(const InspectionReport& expected, const InspectionReport& actual, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(actual.verdict, expected.verdict);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.judgement, expected.judgement);
    EXPECT_EQ(actual.quality, expected.quality);
    EXPECT_EQ(actual.tiltDeg, expected.tiltDeg);
    EXPECT_EQ(actual.tiltText, expected.tiltText);
    EXPECT_EQ(WithoutTakt(actual.line), WithoutTakt(expected.line));
    EXPECT_EQ(actual.belowJudgement, expected.belowJudgement);
    EXPECT_EQ(actual.outline, expected.outline);
    EXPECT_EQ(actual.centre, expected.centre);
    EXPECT_EQ(actual.results, expected.results);
    ASSERT_EQ(actual.refined.has_value(), expected.refined.has_value());
    if (expected.refined) {
        EXPECT_EQ(actual.refined->valid, expected.refined->valid);
        EXPECT_EQ(actual.refined->x, expected.refined->x);
        EXPECT_EQ(actual.refined->y, expected.refined->y);
        EXPECT_EQ(actual.refined->tiltDeg, expected.refined->tiltDeg);
        EXPECT_EQ(actual.refined->correlation, expected.refined->correlation);
    }
}

void ExpectSameReport(const BarcodeReport& expected, const BarcodeReport& actual, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(actual.verdict, expected.verdict);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.lineTexts, expected.lineTexts);
    EXPECT_EQ(actual.results, expected.results);
}

void ExpectSameResults(const std::vector<SlotResult>& expected, const std::vector<SlotResult>& actual,
                       const std::string& where) {
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string slot = where + ", slot " + std::to_string(i + 1);
        EXPECT_EQ(actual[i].slot, expected[i].slot) << slot;
        ASSERT_EQ(actual[i].kind, expected[i].kind) << slot;
        if (expected[i].kind == SlotKind::Pattern)
            ExpectSameReport(expected[i].inspection, actual[i].inspection, slot);
        else
            ExpectSameReport(expected[i].barcode, actual[i].barcode, slot);
    }
}

std::vector<SlotResult> InspectPicture(Inspector& inspector, const Bitmap24& picture, const std::string& name) {
    inspector.UsePicture(picture, name);
    return inspector.InspectAll();
}

double AngleGap(double a, double b) {
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return gap > 180.0 ? 360.0 - gap : gap;
}

}  // namespace kensa::test
