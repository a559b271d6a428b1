#pragma once
// kensa::Inspector: one inspection station.
//
// Give it a reference picture, place the 320 x 240 reference window on it, set the inspection
// frame around a pattern in that window and register it; then every later picture of the same
// size is searched for the pattern anywhere in the window at any rotation, verified by
// correlation and judged OK or NG:
//
//     kensa::Inspector inspector;
//     inspector.UsePicture(kensa::ReadPicture("reference.bmp"), "reference.bmp");
//     inspector.PlaceReferenceWindow({40, 30});
//     inspector.SetInspectionFrame({100, 80}, {180, 140});
//     inspector.Register();
//     inspector.UsePicture(kensa::ReadPicture("part-0001.bmp"), "part-0001.bmp");
//     const kensa::InspectionReport report = inspector.Inspect(50);
//
// Errors (<kensa/Errors.h>): every broken precondition and every picture that cannot be taken
// throws a kensa::Error subclass with a message, and the inspector stays as it was; the
// verdict is a value in the report. Inspectors are independent of one another: each owns its
// slots, pictures and work buffers, so several may work side by side on different threads
// (one thread at a time on each).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kensa/Bitmap24.h>
#include <kensa/Errors.h>
#include <kensa/Geometry.h>
#include <kensa/PictureReader.h>
#include <kensa/Recipe.h>
#include <kensa/Reports.h>

namespace kensa {

class InspectionStation;
class Inspector;

// The sub-pixel refinement of an inspection's OK pattern reports, taken out of the inspector by
// InspectAll(PoseRefinement&): worked out later, on any thread (while the inspector searches
// the next picture, say), it fills in the poses InspectAll() gives, number for number. It holds
// copies of what it reads: some 300 KB for each OK pattern report.
class PoseRefinement {
public:
    PoseRefinement();
    ~PoseRefinement();
    PoseRefinement(PoseRefinement&&) noexcept;
    PoseRefinement& operator=(PoseRefinement&&) noexcept;

    // Puts the refined pose into each OK pattern report of `results`, the results of the
    // InspectAll that filled this refinement. Throws Error for results of another size.
    void RefineInto(std::vector<SlotResult>& results) const;

private:
    friend class Inspector;
    struct Pending;
    std::vector<Pending> pending_;
    size_t resultCount_ = 0;
};

// Search quality (検索品質) and verdict threshold (判定基準) are whole numbers in this range.
constexpr int32_t kLowestStrictness = 1;
constexpr int32_t kHighestStrictness = 100;
constexpr int32_t kUsualStrictness = 50;

// The reference window's size in picture pixels; the working raster of every search.
constexpr int32_t kReferenceWindowWidth = 320;
constexpr int32_t kReferenceWindowHeight = 240;

// Whether the reference window with its top-left corner at `topLeft` lies inside a picture of
// `picture`'s size.
bool ReferenceWindowFits(Point topLeft, PictureSize picture);

class Inspector {
public:
    // Fills the shared lookup tables if no inspector has yet; two fresh slots, no picture.
    Inspector();
    ~Inspector();
    Inspector(Inspector&&) noexcept;
    Inspector& operator=(Inspector&&) noexcept;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // The reader LoadPicture reads files with; the inspector shares its ownership. Without
    // one, LoadPicture throws Error. (<kensa/Pictures.h> has a reader of BMP, PNG and JPEG.)
    void SetPictureReader(std::shared_ptr<PictureReader> reader);
    // Threads of the search; 0 (the default) means one per processor core. Results do not
    // depend on it. Throws Error for a negative count.
    void SetThreadCount(int32_t threads);
    // Called now and then during a search (at most once per scan row), e.g. to keep a window
    // responsive; empty by default.
    void SetProgressCallback(std::function<void()> callback);

    // ---- Pictures ----------------------------------------------------------------------------
    // Takes a picture in memory under `name` (registration takes it again by that name). The
    // first picture may have any size; once a pattern is registered, every picture must have
    // the registration picture's size, else PictureSizeMismatch (and the picture is not taken).
    void UsePicture(Bitmap24 picture, const std::string& name);
    // The same with a picture read by the picture reader. Throws PictureError when it cannot be
    // read, PictureSizeMismatch (told from the header where the reader can) for another size.
    // After a picture refused for its size, Register, Inspect and ReadBarcode throw until a
    // picture is taken: a refused picture is never judged.
    void LoadPicture(const std::string& fileName);
    // The size every further picture must have; 0 x 0 while any size is taken.
    PictureSize RequiredPictureSize() const;
    // The picture taken last and its name; empty before any picture.
    const Bitmap24& CurrentPicture() const;
    const std::string& CurrentName() const;
    // The reference window as the last registration, inspection or barcode read took it from
    // the picture: 320 x 240 pixels, the frame of reference of outlines and regions.
    const Bitmap24& ReferenceWindowPicture() const;

    // ---- Setting up --------------------------------------------------------------------------
    // Puts the reference window's top-left corner at `topLeft` (picture pixels); until then it
    // stays where the first picture found it (at first the top-left corner). Throws Error when
    // the window would leave the picture.
    void PlaceReferenceWindow(Point topLeft);
    Rect ReferenceWindow() const;
    // The inspection frame from `first` to `second` corner, reference window pixels. Throws
    // Error, and keeps no frame, when it does not fit the window once squared up.
    void SetInspectionFrame(Point first, Point second, FrameCorner corner = FrameCorner::AsGiven);
    Rect InspectionFrame() const;
    // Registers the frame's pattern from the current picture, then proves it: the picture is
    // inspected with the new pattern, which must be found OK where it was drawn (centre within
    // a pixel, tilt within a degree) and nowhere else nearly as well. Throws RegistrationRefused
    // when it is not, Error when there is no picture or no frame; the slot is then as it was.
    void Register();
    // Makes the slot a barcode slot with `settings` and registers it. Throws Error, changing
    // nothing, for an empty expected text or a region outside the window.
    void RegisterBarcode(const BarcodeSettings& settings);
    bool Registered() const;

    // ---- Inspecting --------------------------------------------------------------------------
    // Searches the registered pattern in the current picture: OK when it is found with a 判定値
    // that reaches both `quality` and `judgement` (kLowestStrictness..kHighestStrictness). An OK
    // report carries the refined pose. Throws Error, inspecting nothing, for a value out of
    // range, before a registration, on a barcode slot, and when the last picture was refused.
    InspectionReport Inspect(int32_t quality = kUsualStrictness, int32_t judgement = kUsualStrictness);
    // Reads the barcode slot's label in the current picture. Throws Error, reading nothing,
    // before a barcode registration and when the last picture was refused.
    BarcodeReport ReadBarcode();

    // ---- Several slots: find the part, then read its label where it is ---------------------
    // Slots are numbered from 1 in the order they are inspected. Register and RegisterBarcode
    // register the working slot, at first slot 1; AddSlot adds the next one (up to
    // kMaxRecipeSlots), with the working slot's reference window, and makes it the working
    // slot. Throws Error while the working slot is not registered or when there is no room.
    void AddSlot();
    int32_t SlotCount() const;
    // Makes the working slot follow where pattern slot `slot` (one before it) last found its
    // pattern: its reference window and region move and turn with the part. 0: it stays where
    // it is registered. Throws Error for any other slot.
    void FollowSlot(int32_t slot);
    // The strictness InspectAll and a recipe use for the working slot (50 and 50 unless set).
    // Throws Error for a value outside kLowestStrictness..kHighestStrictness.
    void SetStrictness(int32_t quality, int32_t judgement);
    // Inspects the current picture with every slot in order, each with its own strictness.
    // Throws Error as Inspect and ReadBarcode do.
    std::vector<SlotResult> InspectAll();
    // The same, without the refined poses: `refinement` takes what working them out needs
    // (PoseRefinement::RefineInto), so that the next picture need not wait for them.
    std::vector<SlotResult> InspectAll(PoseRefinement& refinement);

    // ---- Recipes (<kensa/Recipe.h>; files: <kensa/RecipeFile.h>) -----------------------------
    // The inspection program: every slot's settings and the part of the registration picture
    // that registration reads. Throws Error until every slot is registered.
    Recipe ToRecipe() const;
    // An inspector set up by `recipe`, ready to inspect: the same results as the inspector the
    // recipe came from, number for number. Throws Error naming what in the recipe is wrong
    // (a size, a frame outside the window, a size class, a link, a value out of range).
    static Inspector FromRecipe(const Recipe& recipe);

    // Fresh slots, no picture.
    void Reset();

private:
    struct Strictness {
        int32_t quality = kUsualStrictness;
        int32_t judgement = kUsualStrictness;
    };
    void RequireInspectablePicture(const char* operation) const;
    InspectionReport InspectRefined(int32_t slot, int32_t quality, int32_t judgement);
    // InspectAll; the refinement is done at once when `later` is null.
    std::vector<SlotResult> InspectEverySlot(PoseRefinement* later);
    void RequireAllRegistered(const char* operation) const;

    std::unique_ptr<InspectionStation> station_;
    std::shared_ptr<PictureReader> reader_;
    std::string refusal_;  // why the last picture offered was refused; empty once one is taken
    std::vector<Strictness> strictness_{1};  // per slot, from slot 1
};

}  // namespace kensa
