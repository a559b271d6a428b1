// What the parser accepts and how it reads it, in process.
#include <gtest/gtest.h>

#include <variant>

#include "cli/Arguments.h"
#include "operator/BarcodeRules.h"

namespace kensa::test {
namespace {

using cli::BarcodeOptions;
using cli::InspectOptions;
using Args = std::vector<std::string>;

const Args kInspect{"inspect", "--reference", "r.bmp", "--window", "0,0", "--frame", "1,1,5,5"};
const Args kBarcode{"barcode", "--reference", "r.bmp", "--window", "0,0", "--region", "20,40,200,60"};

// base is taken by value, so the shared kInspect and kBarcode lists stay as they are.
Args With(Args base, const Args& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

template <typename Options>
Options Parsed(const Args& args) {
    const cli::Command command = cli::ParseArguments(args);
    EXPECT_TRUE(std::holds_alternative<Options>(command));
    // On a different command the failed expectation is reported and a default Options comes back,
    // so later checks fail on its values instead of std::get throwing std::bad_variant_access.
    return std::holds_alternative<Options>(command) ? std::get<Options>(command) : Options{};
}

TEST(Arguments, PicturesKeepTheirOrderAcrossOptionsAndTheEndOfOptions) {
    // Words that are not options are pictures wherever they stand, a command name among them;
    // after the first "--" every word, even "--frame", "-h" or another "--", is a picture.
    const auto options = Parsed<InspectOptions>(
        {"inspect", "a.bmp", "--reference", "r.bmp", "b.bmp", "--window", "0,0", "--frame",
         "1,1,5,5", "barcode", "--", "--frame", "-h", "inspect", "--"});
    EXPECT_EQ(options.pictures, (Args{"a.bmp", "b.bmp", "barcode", "--frame", "-h", "inspect", "--"}));
    EXPECT_EQ(options.reference, "r.bmp");
}

TEST(Arguments, ValuesMayLookLikeOptionsWhenTheyAreNoLongOptions) {
    const auto options =
        Parsed<BarcodeOptions>(With(kBarcode, {"--expect", "-H", "--threads", "+2", "p.bmp"}));
    EXPECT_EQ(options.expect, "-H");
    EXPECT_EQ(options.threads, 2);
    const auto joined = Parsed<InspectOptions>(
        {"inspect", "--reference=--odd.bmp", "--window=-0,0", "--frame=1,1,5,5", "--quality=+7", "p"});
    EXPECT_EQ(joined.reference, "--odd.bmp");
    EXPECT_EQ(joined.window, (Point{0, 0}));
    EXPECT_EQ(joined.quality, 7);
}

TEST(Arguments, ExpectedTextMayUseEveryCode39Character) {
    const std::string all = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
    // The 44 characters go in pieces of at most kMaxExpectedLength; substr makes the last piece
    // shorter when they do not divide evenly.
    for (size_t start = 0; start < all.size(); start += kMaxExpectedLength) {
        const std::string part = all.substr(start, kMaxExpectedLength);
        EXPECT_EQ(Parsed<BarcodeOptions>(With(kBarcode, {"--expect", part, "p"})).expect, part);
    }
}

TEST(Arguments, StrictnessTakesOneToHundredAsTheBoxesDo) {
    // "９９" is written in full-width digits and reads as 99.
    const std::pair<const char*, int32_t> accepted[] = {{"1", 1}, {"+100", 100}, {"９９", 99}, {"50", 50}};
    for (const auto& [text, value] : accepted) {
        const auto options = Parsed<InspectOptions>(With(kInspect, {"--quality", text, "--judgement", text, "p"}));
        EXPECT_EQ(options.quality, value) << text;
        EXPECT_EQ(options.judgement, value) << text;
    }
    const auto defaults = Parsed<InspectOptions>(With(kInspect, {"p"}));
    EXPECT_EQ(defaults.quality, 50);
    EXPECT_EQ(defaults.judgement, 50);
}

TEST(Arguments, CalibrateTakesGoodPicturesAndRepeatedBadOnes) {
    const auto options = Parsed<cli::CalibrateOptions>({"calibrate", "--reference", "r.bmp", "--window", "0,0",
                                                        "--frame", "1,1,5,5", "g1", "--bad", "b1", "g2", "--bad", "b2"});
    EXPECT_EQ(options.pictures, (Args{"g1", "g2"}));
    EXPECT_EQ(options.bad, (Args{"b1", "b2"}));
}

TEST(Arguments, HelpIsAskedForOnlyOutsideValues) {
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"compare", "-h"},
                             With(kInspect, {"--help"}), Args{"barcode", "--colour", "--help"}})
        EXPECT_TRUE(std::holds_alternative<cli::HelpRequest>(cli::ParseArguments(args)));
    // As the value of --reference, "-h" is a file name and asks for no help.
    EXPECT_EQ(Parsed<InspectOptions>({"inspect", "--reference", "-h", "--window", "0,0", "--frame",
                                      "1,1,5,5", "p"})
                  .reference,
              "-h");
}

}  // namespace
}  // namespace kensa::test
