// The public interface: independent inspectors in one process, and pictures handed over in
// memory.
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSupport.h"
#include "SceneSupport.h"
#include <kensa/Errors.h>
#include "station/InspectionStation.h"
#include "platform/QtPictureReader.h"

namespace kensa::test {
namespace {

// A station's reference picture, the two corners of its dragged inspection frame, and the quality
// it passes to Inspect.
struct Station {
    Bitmap24 reference;
    Point press;
    Point release;
    int32_t quality;
};

// Two stations with different photographs, frames, size classes and qualities.
std::vector<Station> Stations() {
    return {
        {Crop(LoadPhoto("camera384.bmp"), 32, 72, 320, 240), {110, 40}, {190, 80}, 50},
        {Crop(LoadPhoto("astronaut320.bmp"), 0, 20, 320, 240), {100, 100}, {220, 152}, 70},
    };
}

// The pictures each station inspects: its reference moved and turned, and the other station's
// reference, which holds no such pattern.
std::vector<Bitmap24> PicturesFor(const std::vector<Station>& stations, size_t i) {
    const Bitmap24& own = stations[i].reference;
    // The index 1 - i picks the other station, so this works for exactly two stations: i = 0 gives
    // 1 and i = 1 gives 0. Each Motion turns the reference by the first value about (160, 120), or
    // (150, 110), and moves it by the last two.
    return {Moved(own, {7, 160, 120, 3, -2}), Moved(own, {-12, 150, 110, -4, 5}),
            stations[1 - i].reference};
}

void Prepare(InspectionStation& inspector, const Station& station) {
    inspector.SetThreadCount(2);
    // ASSERT_* in a void helper returns only from Prepare; the calling test carries on after a
    // failure.
    ASSERT_EQ(inspector.UsePicture(station.reference, "reference"), PictureLoad::First);
    ASSERT_TRUE(inspector.SetInspectionFrame(station.press, station.release, FrameCorner::Dragged));
    inspector.Register();
}

InspectionReport InspectOne(InspectionStation& inspector, const Bitmap24& picture, int32_t quality) {
    // Next, not First: a picture is already registered, and this one has its size.
    EXPECT_EQ(inspector.UsePicture(picture, "part"), PictureLoad::Next);
    return inspector.Inspect(quality);
}

void ExpectSameReport(const InspectionReport& a, const InspectionReport& b) {
    EXPECT_EQ(a.verdict, b.verdict);
    EXPECT_EQ(a.results, b.results);
    // Only whether the line is empty is compared, not its text.
    EXPECT_EQ(a.line.empty(), b.line.empty());
    EXPECT_EQ(a.judgement, b.judgement);
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.tiltText, b.tiltText);
}

TEST(Inspectors, TwoInOneProcessGiveWhatEachGivesAlone) {
    BuildTablesOnce();
    const std::vector<Station> stations = Stations();

    // alone[i][k] is the report station i gives for picture k when it is the only inspector, the
    // baseline for the interleaved run below.
    std::vector<std::vector<InspectionReport>> alone(stations.size());
    for (size_t i = 0; i < stations.size(); ++i) {
        InspectionStation inspector;
        Prepare(inspector, stations[i]);
        for (const Bitmap24& picture : PicturesFor(stations, i))
            alone[i].push_back(InspectOne(inspector, picture, stations[i].quality));
    }
    // Both stations must have something to tell apart: an OK and an NG each.
    for (const auto& reports : alone) {
        // The first picture is the station's own reference moved, the last the other station's
        // reference.
        EXPECT_EQ(reports.front().verdict, kensa::Verdict::Ok);
        EXPECT_EQ(reports.back().verdict, kensa::Verdict::Ng);
    }

    // Both inspectors are prepared before either inspects, and their inspections alternate below,
    // so state shared between them would change a report.
    InspectionStation first;
    InspectionStation second;
    Prepare(first, stations[0]);
    Prepare(second, stations[1]);
    const std::vector<Bitmap24> firstPictures = PicturesFor(stations, 0);
    const std::vector<Bitmap24> secondPictures = PicturesFor(stations, 1);
    for (size_t k = 0; k < firstPictures.size(); ++k) {
        SCOPED_TRACE(k);
        ExpectSameReport(InspectOne(first, firstPictures[k], stations[0].quality), alone[0][k]);
        ExpectSameReport(InspectOne(second, secondPictures[k], stations[1].quality), alone[1][k]);
    }
    // Each inspector holds its own source picture.
    EXPECT_NE(&first.Picture().source, &second.Picture().source);
}

TEST(Inspectors, RegisterAHandedOverPictureWithoutAReader) {
    InspectionStation inspector;
    const Station station = Stations()[0];
    Prepare(inspector, station);
    EXPECT_TRUE(inspector.Registered());
    EXPECT_EQ(inspector.CurrentFile(), "reference");
    // The picture came in through UsePicture and no reader was set, so loading from a file throws
    // PictureError.
    EXPECT_THROW(inspector.LoadPicture("nowhere.bmp"), PictureError) << "no reader is set";
    EXPECT_EQ(inspector.CurrentFile(), "reference") << "a refused picture changes nothing";
}

TEST(Inspectors, APictureOfAnotherSizeIsBlankedAndNamesNoFile) {
    InspectionStation inspector;
    Prepare(inspector, Stations()[0]);
    // The first picture fixed the required size at 320 x 240, so a 400 x 300 one is refused.
    EXPECT_EQ(inspector.UsePicture(Bitmap24(400, 300, kWhite), "larger"), PictureLoad::SizeMismatch);
    EXPECT_EQ(inspector.RefusedPictureSize(), (PictureSize{400, 300}));
    EXPECT_EQ(inspector.RequiredPictureSize(), (PictureSize{320, 240}));
    // The refused picture is not shown: the display is blanked to black.
    EXPECT_EQ(inspector.Picture().source.Pixel(10, 10), kBlack);
    EXPECT_TRUE(inspector.CurrentFile().empty());
    EXPECT_THROW(inspector.Register(), Error) << "nothing on display to register";
}

// Tiny files declaring 8192 x 4096 pictures: refused from their headers once a size is
// required, the picture on display blanked at the size it had.
TEST(Inspectors, ALaterPictureOfAnotherSizeIsRefusedBeforeItIsDecoded) {
    const std::string hostile = std::string(KENSA_TEST_DATA) + "/hostile/";
    QtPictureReader files;
    InspectionStation inspector;
    inspector.SetPictureReader(&files);
    // A default PictureSize means no size is required yet.
    EXPECT_EQ(inspector.RequiredPictureSize(), PictureSize{}) << "any first picture";
    Prepare(inspector, Stations()[0]);
    ASSERT_EQ(inspector.RequiredPictureSize(), (PictureSize{320, 240}));
    // Each of these files declares an 8192 x 4096 picture in its header.
    for (const char* bomb : {"rle8-bomb.bmp", "gif-bomb.gif", "xbm-bomb.xbm", "jpeg-bomb.jpg"}) {
        SCOPED_TRACE(bomb);
        // The reference is shown again before each file, so every refusal starts from a shown
        // picture with a file name.
        inspector.UsePicture(Stations()[0].reference, "reference");
        EXPECT_EQ(inspector.LoadPicture(hostile + bomb), PictureLoad::SizeMismatch);
        EXPECT_EQ(inspector.RefusedPictureSize(), (PictureSize{8192, 4096}));
        const Bitmap24& source = inspector.Picture().source;
        // Blanked at the 320 x 240 the picture on display had, not at the declared size.
        EXPECT_EQ(source, Bitmap24(320, 240, kBlack));
        EXPECT_TRUE(inspector.CurrentFile().empty());
    }
}

TEST(Inspectors, AReferenceWindowLeavingThePictureIsRefused) {
    InspectionStation inspector;
    inspector.UsePicture(Bitmap24(400, 300, kWhite), "picture");
    // A 320 x 240 window at x 81 would end at column 400, one past the 400-wide picture.
    EXPECT_THROW(inspector.PlaceReferenceWindow({81, 0}), Error);
    inspector.PlaceReferenceWindow({80, 60});
    // At (80, 60) the window just fits: 80 + 319 = 399 and 60 + 239 = 299.
    EXPECT_EQ(inspector.WorkingRecord().referenceWindow, BoundRect::FromCorners(80, 60, 399, 299));
}

TEST(Inspectors, AnEmptyExpectedBarcodeTextIsRefused) {
    InspectionStation inspector;
    inspector.UsePicture(Stations()[0].reference, "label");
    BarcodeSettings settings;
    settings.region = Rect{10, 100, 309, 140};
    // No expected text was set, so registration throws and the slot keeps kind 0.
    EXPECT_THROW(inspector.RegisterBarcode(settings), Error);
    EXPECT_EQ(inspector.WorkingRecord().slotKind, 0);
    settings.expected = "AB12";
    inspector.RegisterBarcode(settings);
    EXPECT_EQ(inspector.WorkingRecord().slotKind, kBarcodeSlot);
    // With an expected text the slot becomes a barcode slot and a read returns something other
    // than kNothingRead.
    EXPECT_NE(inspector.ReadBarcode().code, kNothingRead);
}

// ---- Registration proves itself ------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Bitmap24 picture;
    Point press;
    Point release;
    RegistrationProblem problem;
};

// The astronaut's photograph with the part around a frame pasted a second time, far away: the
// pattern and what the search sees around it are there twice.
Bitmap24 PatchTwice() {
    Bitmap24 picture = Crop(LoadPhoto("astronaut320.bmp"), 0, 20, 320, 240);
    // Copies the 110 x 70 block at (70, 40) to (190, 160); it ends at (299, 229), inside the
    // picture. The frame (105, 65)-(150, 100) lies in that block, so its pattern and surroundings
    // appear again 120 pixels right and down.
    picture.CopyRect(190, 160, picture, 70, 40, 110, 70);
    return picture;
}

std::vector<RefusalCase> RefusalCases() {
    return {
        // The lower right corner: the second template square leaves the window.
        {"NearTheEdge", Crop(LoadPhoto("astronaut320.bmp"), 0, 20, 320, 240), {266, 182}, {316, 232},
         RegistrationProblem::NearEdge},
        // The cameraman's sky: gray levels within a few units.
        {"FlatSky", Crop(LoadPhoto("camera384.bmp"), 0, 0, 320, 240), {30, 20}, {90, 50},
         RegistrationProblem::LittleTexture},
        {"PatternTwiceInTheWindow", PatchTwice(), {105, 65}, {150, 100}, RegistrationProblem::Repeats},
    };
}

TEST(ProvenRegistration, IsRefusedUnlessThePatternIsFoundWhereItWasDrawn) {
    BuildTablesOnce();
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        InspectionStation inspector;
        inspector.SetThreadCount(2);
        ASSERT_EQ(inspector.UsePicture(c.picture, "reference"), PictureLoad::First);
        ASSERT_TRUE(inspector.SetInspectionFrame(c.press, c.release, FrameCorner::Dragged));
        // A copy of the slot before registration, to show that a refusal leaves it unchanged.
        const InspectionSlot before = inspector.WorkingSlot();
        try {
            inspector.Register();
            ADD_FAILURE() << "registered";
        } catch (const RegistrationRefused& e) {
            // Only RegistrationRefused is caught; any other exception fails the test.
            EXPECT_EQ(e.problem(), c.problem) << e.what();
        }
        // Nothing changed: still unregistered, the frame kept for another try.
        EXPECT_FALSE(inspector.Registered());
        EXPECT_EQ(inspector.WorkingRecord().inspectionFrame, before.record.inspectionFrame);
        EXPECT_EQ(inspector.WorkingSlot().templatePixelCount, before.templatePixelCount);
        EXPECT_EQ(inspector.WorkingRecord().results, before.record.results);
    }
}

TEST(ProvenRegistration, TheProofLeavesNoTrace) {
    BuildTablesOnce();
    const Station station = Stations()[0];
    InspectionStation proven;
    Prepare(proven, station);
    // The record holds what registration made, not the proof's inspection.
    EXPECT_EQ(proven.WorkingRecord().results, (std::array<int32_t, kResultCount>{}));
    EXPECT_EQ(proven.WorkingRecord().verdict, 0);
    const InspectionReport first = InspectOne(proven, Moved(station.reference, {7, 160, 120, 3, -2}), 50);
    EXPECT_EQ(first.verdict, kensa::Verdict::Ok);
}

// ---- Strictness ------------------------------------------------------------------------------

TEST(Strictness, OutsideOneToHundredIsRefusedAndNothingIsInspected) {
    BuildTablesOnce();
    InspectionStation inspector;
    Prepare(inspector, Stations()[0]);
    // Each value outside 1 to 100 is tried as both the first and the second argument.
    for (const int32_t bad : {0, -5, 101, 1000000}) {
        EXPECT_THROW(inspector.Inspect(bad, 50), Error) << bad;
        EXPECT_THROW(inspector.Inspect(50, bad), Error) << bad;
    }
    // The text "０" reads as the number 0, which is out of range, so it throws instead of falling
    // back.
    EXPECT_THROW(inspector.Inspect("０", ""), Error) << "full-width digits are digits";
    EXPECT_EQ(inspector.WorkingRecord().verdict, 0) << "nothing was inspected";
    // Text that is no number falls back to 50, so this gives the same verdict as Inspect(50, 50).
    EXPECT_EQ(inspector.Inspect("abc", "").verdict, inspector.Inspect(50, 50).verdict) << "not a number: 50";
}

TEST(Strictness, TheJudgementThresholdMakesAWeakMatchNg) {
    BuildTablesOnce();
    // A frame on the astronaut's shoulder finds a look-alike on the cat: OK at the defaults.
    const Bitmap24 astronaut = Crop(LoadPhoto("astronaut320.bmp"), 0, 20, 320, 240);
    InspectionStation inspector;
    inspector.SetThreadCount(2);
    inspector.UsePicture(astronaut, "reference");
    ASSERT_TRUE(inspector.SetInspectionFrame({160, 70}, {180, 120}, FrameCorner::Dragged));
    inspector.Register();
    inspector.UsePicture(Crop(LoadPhoto("camera384.bmp"), 32, 72, 320, 240), "other");
    // The frame matches something on the other photograph, so this is OK at 50 with a judgement
    // below 100; adding 1 below keeps the threshold within range.
    const InspectionReport lenient = inspector.Inspect(50, 50);
    ASSERT_EQ(lenient.verdict, kensa::Verdict::Ok);
    ASSERT_LT(lenient.judgement, 100);
    // A threshold equal to the judgement still passes.
    const InspectionReport atItsValue = inspector.Inspect(50, lenient.judgement);
    EXPECT_EQ(atItsValue.verdict, kensa::Verdict::Ok);
    // One above the judgement turns the verdict NG and sets belowJudgement.
    const InspectionReport above = inspector.Inspect(50, lenient.judgement + 1);
    EXPECT_EQ(above.verdict, kensa::Verdict::Ng);
    EXPECT_TRUE(above.belowJudgement);
    // The threshold changes only the verdict; the values of what was found stay the same.
    EXPECT_EQ(above.results, lenient.results) << "the values of what was found";
}

TEST(Reports, AnNgCarriesNoValuesOfAnEarlierPicture) {
    BuildTablesOnce();
    const std::vector<Station> stations = Stations();
    InspectionStation inspector;
    Prepare(inspector, stations[0]);
    const std::vector<Bitmap24> pictures = PicturesFor(stations, 0);
    ASSERT_EQ(InspectOne(inspector, pictures.front(), 50).verdict, kensa::Verdict::Ok);
    const InspectionReport ng = InspectOne(inspector, pictures.back(), 50);
    ASSERT_EQ(ng.verdict, kensa::Verdict::Ng);
    // The NG report has all results zero, not those of the OK before it.
    EXPECT_EQ(ng.results, (std::array<int32_t, kResultCount>{}));
    // The engine's record still holds the earlier OK's results, so the zeros above come from the
    // report.
    EXPECT_NE(inspector.WorkingRecord().results, ng.results) << "the engine's record keeps the last OK";
}

}  // namespace
}  // namespace kensa::test
