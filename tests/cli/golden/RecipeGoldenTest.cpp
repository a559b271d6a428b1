// The batch of tests/data/batch through recipes: each inspect and barcode run registered once
// with kensa-cli register, then checked with --recipe. The lines must be the golden ones and
// the very lines of the option form, refined pose included, with the same exit status.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "GoldenRuns.h"
#include "ScratchFolder.h"

namespace kensa::test {
namespace {

// A run split into what register takes and the pictures it checks.
struct RecipeForm {
    std::vector<std::string> registration;  // register's options, --output aside
    std::vector<std::string> pictures;
};

// Every option of these runs takes a value; a barcode run's --region is register's
// --barcode-region.
RecipeForm SplitRun(const BatchRun& run) {
    static const std::set<std::string> kInspect = {"--reference", "--window", "--frame", "--frame-corners",
                                                   "--quality", "--judgement"};
    static const std::set<std::string> kBarcode = {"--reference", "--window", "--region", "--expect",
                                                   "--lines", "--gray", "--soft", "--separability"};
    static const std::map<std::string, std::string> kRenamed = {{"--region", "--barcode-region"}};
    const std::set<std::string>& options = run.args.front() == "inspect" ? kInspect : kBarcode;
    RecipeForm form;
    for (size_t i = 1; i < run.args.size(); ++i) {
        const std::string& arg = run.args[i];
        if (!options.count(arg)) {
            EXPECT_NE(arg.substr(0, 2), "--") << run.name << ": an option this test does not know";
            form.pictures.push_back(arg);
            continue;
        }
        const auto renamed = kRenamed.find(arg);
        form.registration.push_back(run.args.front() == "barcode" && renamed != kRenamed.end() ? renamed->second : arg);
        form.registration.push_back(run.args.at(++i));
    }
    return form;
}

std::vector<BatchRun> PictureRuns() {
    std::vector<BatchRun> runs;
    for (const BatchRun& run : ReadRuns())
        if (run.args.front() == "inspect" || run.args.front() == "barcode") runs.push_back(run);
    return runs;
}

class RecipeGolden : public ScratchFolder, public ::testing::WithParamInterface<BatchRun> {};

TEST_P(RecipeGolden, PrintsTheGoldenLinesOfTheOptionForm) {
    const BatchRun& run = GetParam();
    const std::string golden = ReadGolden(run.name);
    ASSERT_FALSE(golden.empty()) << "no golden output for " << run.name;
    const RecipeForm form = SplitRun(run);
    const std::string recipe = (dir / (run.name + ".kensa")).string();

    std::vector<std::string> registration{"register"};
    registration.insert(registration.end(), form.registration.begin(), form.registration.end());
    registration.insert(registration.end(), {"--output", recipe});
    const CliOutput registered = RunCli(registration, dir, kBatch);
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    EXPECT_EQ(registered.out, "{\"file\": \"" + recipe + "\", \"slots\": 1}\n");

    std::vector<std::string> checking{run.args.front(), "--recipe", recipe};
    checking.insert(checking.end(), form.pictures.begin(), form.pictures.end());
    const CliOutput withRecipe = RunCli(checking, dir, kBatch);
    const CliOutput withOptions = RunCli(run.args, dir, kBatch);

    EXPECT_EQ(withRecipe.exitCode, ExpectedExitCode(golden)) << withRecipe.err;
    EXPECT_EQ(withRecipe.exitCode, withOptions.exitCode);
    EXPECT_EQ(withRecipe.err, withOptions.err);
    const std::vector<std::string> expected = Lines(MaskTakt(golden));
    const std::vector<std::string> actual = Lines(MaskTakt(DropRefinedPose(withRecipe.out)));
    ASSERT_EQ(actual.size(), expected.size()) << withRecipe.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    // The refined pose too, which the golden lines do not hold.
    EXPECT_EQ(MaskTakt(withRecipe.out), MaskTakt(withOptions.out));
}

INSTANTIATE_TEST_SUITE_P(Runs, RecipeGolden, ::testing::ValuesIn(PictureRuns()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kensa::test
