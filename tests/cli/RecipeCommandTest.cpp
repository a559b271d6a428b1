// kensa-cli register, inspect --recipe and recipe show as a user runs them: the linked label
// on moved and turned parts, refused recipe files, and how register writes its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Picture folder for these tests, under the KENSA_TEST_DATA path the build supplies; it is passed
// as the third argument of RunCli so that bare names such as scene_ref.png refer to pictures
// there.
const fs::path kLinked = fs::path(KENSA_TEST_DATA) / "linked";

// The scene's part and its label, as the pictures of tests/data/linked lay them out.
const std::vector<std::string> kScene = {"register",          "--reference",      "scene_ref.png",
                                         "--window",          "80,60",            "--frame-corners",
                                         "60,30,180,110",     "--barcode-region", "37,150,281,205",
                                         "--expect",          "TEST"};

// One test picture and how far its part is turned clockwise, in degrees; 0.0 stands for a part
// that is only moved.
struct Moved {
    std::string file;
    double clockwiseDeg;
};
// InspectMoved passes these files in this order, and the tests match run.lines[i] to kMoved[i], so
// inspect must write one line per picture in argument order.
const std::vector<Moved> kMoved = {{"scene_moved_-12_-7.png", 0.0},
                                   {"scene_turn4.png", 4.0},
                                   {"scene_turn-9.png", -9.0},
                                   {"scene_turn15.png", 15.0}};

// Appends `more` to a copy of `base`; nesting puts the arguments in order, so With(kScene,
// With(more, {"--output", r})) gives the scene, then the extra options, then --output.
std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Smallest angle between two headings: the absolute difference modulo 360, folded when above 180.
// AngleGap(359, 1) gives 358, folded to 2; AngleGap(351, -9) gives 0.
double AngleGap(double a, double b) {
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return gap > 180.0 ? 360.0 - gap : gap;
}

// File names directly inside `folder`, not recursive; comparing two snapshots shows whether a run
// left any extra file behind.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Adds register and inspect runs on top of the scratch folder `dir`, which holds the recipes and
// the runs' output.
class RecipeCommands : public ScratchFolder {
protected:
    // Registers the scene into `name` in the scratch folder; returns the recipe's path.
    std::string RegisterScene(const std::string& name, const std::vector<std::string>& more = {}) {
        const std::string recipe = (dir / name).string();
        // The recipe path is absolute, so it is written into `dir`, while the pictures are looked
        // up in kLinked.
        const CliOutput run = RunCli(With(kScene, With(more, {"--output", recipe})), dir, kLinked);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Register must print exactly one JSON line with the recipe path and its two slots
        // (pattern and barcode). EXPECT, not ASSERT, so the path is returned even when
        // registration fails and later checks report the fault.
        EXPECT_EQ(run.out, "{\"file\": \"" + recipe + "\", \"slots\": 2}\n");
        return recipe;
    }
    // One inspect run over all four pictures, so that a single run gives four result lines.
    CliOutput InspectMoved(const std::string& recipe) {
        std::vector<std::string> args{"inspect", "--recipe", recipe};
        for (const Moved& moved : kMoved) args.push_back(moved.file);
        return RunCli(args, dir, kLinked);
    }
};

TEST_F(RecipeCommands, LinkedLabelIsReadOnEveryMovedAndTurnedPart) {
    const CliOutput run = InspectMoved(RegisterScene("linked.kensa", {"--link"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), kMoved.size()) << run.out;
    for (size_t i = 0; i < kMoved.size(); ++i) {
        SCOPED_TRACE(kMoved[i].file);
        const Json line = Json::parse(run.lines[i]);
        EXPECT_EQ(line["file"], kMoved[i].file);
        EXPECT_EQ(line["result"], "OK");
        const Json& parts = line["slots"];
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0]["slot"], 1);
        EXPECT_EQ(parts[0]["kind"], "pattern");
        EXPECT_EQ(parts[0]["result"], "OK");
        // The reported tilt may differ from the built-in turn by up to 1 degree; AngleGap makes
        // 359 and -1 count as equal.
        EXPECT_LE(AngleGap(parts[0]["tilt_deg"].get<double>(), kMoved[i].clockwiseDeg), 1.0) << parts[0];
        EXPECT_EQ(parts[1]["slot"], 2);
        EXPECT_EQ(parts[1]["kind"], "barcode");
        EXPECT_EQ(parts[1]["result"], "OK");
        // The text comes back with the Code 39 start and stop characters around it, although
        // --expect was given TEST.
        EXPECT_EQ(parts[1]["text"], "*TEST*");
    }
}

// The same recipe without --link reads the label where it was registered, so the parts that
// moved it away from there are NG while the part itself is still found.
TEST_F(RecipeCommands, WithoutLinkTheLabelOfAMovedPartIsNotConfirmed) {
    const std::string recipe = RegisterScene("fixed.kensa");
    // The reference picture itself passes, so the NG results below come from the movement and not
    // from the recipe.
    const CliOutput reference = RunCli({"inspect", "--recipe", recipe, "scene_ref.png"}, dir, kLinked);
    EXPECT_EQ(reference.exitCode, 0) << reference.out;
    const CliOutput run = InspectMoved(recipe);
    // Exit status 3 goes with a run in which the pictures are NG; here every line is NG.
    EXPECT_EQ(run.exitCode, 3) << run.err;
    ASSERT_EQ(run.lines.size(), kMoved.size()) << run.out;
    for (size_t i = 0; i < kMoved.size(); ++i) {
        const Json line = Json::parse(run.lines[i]);
        EXPECT_EQ(line["result"], "NG") << kMoved[i].file;
        EXPECT_EQ(line["slots"][0]["result"], "OK") << kMoved[i].file;
        EXPECT_EQ(line["slots"][1]["result"], "NG") << kMoved[i].file;
    }
}

TEST_F(RecipeCommands, ShowPrintsTheSettingsWithoutThePixels) {
    // Quality and line count are given explicitly so that show can be checked for them.
    const std::string recipe = RegisterScene("linked.kensa", {"--link", "--quality", "60", "--lines", "5"});
    const CliOutput run = RunCli({"recipe", "show", recipe}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Json shown = Json::parse(run.out);
    EXPECT_EQ(shown["kensa_recipe"], 1);
    EXPECT_EQ(shown["picture"], Json::parse(R"({"width": 480, "height": 360})"));
    ASSERT_EQ(shown["slots"].size(), 2u);
    EXPECT_EQ(shown["slots"][0]["frame"], Json::parse("[60, 30, 180, 110]"));
    EXPECT_EQ(shown["slots"][0]["quality"], 60);
    // Judgement was not given at registration, yet show prints a value for it.
    EXPECT_EQ(shown["slots"][0]["judgement"], 50);
    EXPECT_EQ(shown["slots"][1]["region"], Json::parse("[37, 150, 281, 205]"));
    EXPECT_EQ(shown["slots"][1]["scan_lines"], 5);
    // follows names slot 1: with --link the barcode slot follows the pattern slot.
    EXPECT_EQ(shown["slots"][1]["follows"], 1);
    // The stored window picture (the window_png key) must not appear in show's output.
    EXPECT_EQ(run.out.find("window_png"), std::string::npos);
}

// A recipe that cannot be opened: exit status 1, nothing checked, the file and the fault on
// standard error.
TEST_F(RecipeCommands, RefusedRecipeNamesTheFileAndTheFault) {
    const std::string recipe = RegisterScene("linked.kensa", {"--link"});
    const std::string text = ReadAll(recipe);
    const fs::path truncated = dir / "truncated.kensa";
    // A third of the file cuts the JSON off mid-way, giving the "not whole JSON" fault.
    std::ofstream(truncated, std::ios::binary) << text.substr(0, text.size() / 3);
    const fs::path newer = dir / "newer.kensa";
    std::string newerText = text;
    // 17 is the length of "\"kensa_recipe\": 1"; if register wrote the key with other spacing,
    // find would give npos and replace would throw.
    newerText.replace(newerText.find("\"kensa_recipe\": 1"), 17, "\"kensa_recipe\": 2");
    std::ofstream(newer, std::ios::binary) << newerText;
    const std::string newerFault = "the recipe is of format version 2, newer than this Kensa reads (1)";
    // Each case is one command that takes a recipe, the file shown in the message, and the reason
    // text.
    const struct {
        std::vector<std::string> args;
        fs::path file;
        std::string fault;
    } cases[] = {
        {{"inspect", "--recipe", truncated.string(), "scene_ref.png"}, truncated, "the recipe is not whole JSON"},
        {{"barcode", "--recipe", newer.string(), "scene_ref.png"}, newer, newerFault},
        {{"recipe", "show", newer.string()}, newer, newerFault},
        {{"inspect", "--recipe", (dir / "missing.kensa").string(), "scene_ref.png"}, dir / "missing.kensa",
         "the file does not exist"},
        {{"inspect", "--recipe", dir.string(), "scene_ref.png"}, dir, "it is a folder (directory), not a regular file"},
    };
    for (const auto& c : cases) {
        const CliOutput run = RunCli(c.args, dir, kLinked);
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // Standard error must name the path as given and the reason after a colon; standard output
        // stays empty.
        EXPECT_NE(run.err.find("kensa-cli: cannot open the recipe " + c.file.string() + ": " + c.fault),
                  std::string::npos)
            << run.err;
    }
}

// register writes through a temporary file: an existing recipe is kept unless --force is
// given, a failed write leaves it whole, and a symbolic link is replaced, not followed.
TEST_F(RecipeCommands, RegisterKeepsAnExistingRecipeUnlessForced) {
    const std::string recipe = RegisterScene("line3.kensa");
    const std::string old = ReadAll(recipe);

    // A second register onto the same path without --force fails with exit status 1 and leaves the
    // old bytes unchanged.
    const CliOutput kept = RunCli(With(kScene, {"--link", "--output", recipe}), dir, kLinked);
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_TRUE(kept.out.empty());
    EXPECT_NE(kept.err.find("cannot write " + recipe + ": the file exists already"), std::string::npos) << kept.err;
    EXPECT_EQ(ReadAll(recipe), old);

    // The scratch folder also holds the runs' captured output; no other file may appear.
    const std::set<std::string> names = Names(dir);
    // The file size limit is half the old recipe, so the new recipe, with one more field, cannot
    // be written whole and the write fails with the system's "File too large" text.
    CliSetting limited;
    limited.workDir = kLinked;
    limited.fileSizeLimit = old.size() / 2;
    const CliOutput failed = RunCli(With(kScene, {"--link", "--force", "--output", recipe}), dir, limited);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("cannot write " + recipe + ": File too large"), std::string::npos) << failed.err;
    EXPECT_EQ(ReadAll(recipe), old);
    // The failed write leaves neither the old recipe changed nor a temporary file in the folder.
    EXPECT_EQ(Names(dir), names);

    const CliOutput forced = RunCli(With(kScene, {"--link", "--force", "--output", recipe}), dir, kLinked);
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(ReadAll(recipe), old);
    // The forced recipe is the linked one, which the first recipe (registered without --link) was
    // not.
    EXPECT_NE(ReadAll(recipe).find("\"follows\": 1"), std::string::npos);
    EXPECT_EQ(Names(dir), names);
}

TEST_F(RecipeCommands, RegisterReplacesASymbolicLinkWithoutFollowingIt) {
    const std::string elsewhere = RegisterScene("elsewhere.kensa");
    const std::string old = ReadAll(elsewhere);
    const fs::path link = dir / "link.kensa";
    // The link points at a separate, valid recipe whose bytes must survive both runs.
    fs::create_symlink(elsewhere, link);
    const CliOutput refused = RunCli(With(kScene, {"--link", "--output", link.string()}), dir, kLinked);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    // Without --force an existing name is refused even when it is a link, and the link stays a
    // link.
    EXPECT_TRUE(fs::is_symlink(link));

    const CliOutput forced = RunCli(With(kScene, {"--link", "--force", "--output", link.string()}), dir, kLinked);
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // With --force the link itself becomes a regular file; the target's bytes stay unchanged.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_NE(ReadAll(link).find("\"follows\": 1"), std::string::npos);
    EXPECT_EQ(ReadAll(elsewhere), old);
}

// A pattern that cannot prove itself (here one too near the window's edge) is refused as by
// inspect: exit status 2 and no recipe.
TEST_F(RecipeCommands, RefusedRegistrationWritesNoRecipe) {
    const std::string recipe = (dir / "flat.kensa").string();
    // Pattern only, no barcode region; the corners put the frame near the window's edge.
    const CliOutput run = RunCli({"register", "--reference", "scene_ref.png", "--window", "80,60", "--frame-corners",
                                  "5,140,35,230", "--output", recipe},
                                 dir, kLinked);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("kensa-cli: registration refused: the frame is too near the edge"), std::string::npos)
        << run.err;
    // Refusal happens before any file is created, not even an empty one.
    EXPECT_FALSE(fs::exists(recipe));
}

// --annotate draws one result; a recipe of two slots has two.
TEST_F(RecipeCommands, AnnotateTakesOnlyARecipeOfOneSlot) {
    const std::string recipe = RegisterScene("linked.kensa", {"--link"});
    const fs::path drawings = dir / "drawings";
    fs::create_directory(drawings);
    const CliOutput run =
        RunCli({"inspect", "--recipe", recipe, "--annotate", drawings.string(), "scene_turn4.png"}, dir, kLinked);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("--annotate draws the result of a recipe with one slot; " + recipe + " has 2"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_empty(drawings));

    const std::string single = (dir / "part.kensa").string();
    // The same pattern alone gives a one-slot recipe, which --annotate accepts.
    ASSERT_EQ(RunCli({"register", "--reference", "scene_ref.png", "--window", "80,60", "--frame-corners",
                      "60,30,180,110", "--output", single},
                     dir, kLinked)
                  .exitCode,
              0);
    const CliOutput drawn =
        RunCli({"inspect", "--recipe", single, "--annotate", drawings.string(), "scene_turn4.png"}, dir, kLinked);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    // Exactly one drawing, named after the inspected picture.
    EXPECT_EQ(Names(drawings), std::set<std::string>{"scene_turn4.png"});
}

}  // namespace
}  // namespace kensa::test
