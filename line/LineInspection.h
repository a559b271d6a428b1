#pragma once
// How line mode turns a picture into its row and its line, whoever runs the line: kensa-cli
// line prints the line, the window's line monitor shows it, and both record the same row.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <kensa/Geometry.h>
#include <kensa/Inspector.h>
#include <kensa/PictureReader.h>
#include <kensa/Recipe.h>

#include "line/LineRunner.h"

namespace kensa {

// The verdicts of the record's rows.
inline constexpr const char* kRowOk = "OK";
inline constexpr const char* kRowNg = "NG";
inline constexpr const char* kRowError = "ERROR";

// The recipe's first pattern slot, whose values the record keeps in columns of their own; null
// for a recipe of barcode slots only.
const RecipeSlot* FirstPatternSlot(const Recipe& recipe);

// Reads each file as inspect --recipe does: with the recipe's picture size required, so that a
// picture of another size is refused from its header. A camera's frame comes decoded (or with
// its error) and is passed on as it is. Prepare may be called on several threads at once: each
// call reads with a reader no other call uses meanwhile, made by `makeReader` when none is free.
class LinePictures {
public:
    using ReaderMaker = std::function<std::unique_ptr<PictureReader>()>;
    LinePictures(ReaderMaker makeReader, PictureSize required)
        : makeReader_(std::move(makeReader)), required_(required) {}

    PreparedPicture Prepare(Arrival arrival);
    // How many threads should read these pictures on this machine (ReadingThreadsFor).
    size_t ReadingThreads() const;

private:
    std::unique_ptr<PictureReader> TakeReader();
    void PutBack(std::unique_ptr<PictureReader> reader);

    ReaderMaker makeReader_;
    PictureSize required_;
    std::mutex freeMutex_;  // guards free_
    std::vector<std::unique_ptr<PictureReader>> free_;
};

// Inspects each picture with every slot of the recipe and makes its row: the verdict, the first
// pattern slot's values and the JSON line kensa-cli prints; an ERROR row with the reason when
// the picture cannot be read or inspected. Inspect runs on the inspecting thread only, which
// alone touches the inspector; Finish, which refines the poses and makes the line, may run on
// another.
class LineInspection {
public:
    LineInspection(Inspector& inspector, std::string recipe) : inspector_(inspector), recipe_(std::move(recipe)) {}

    // Each inspected picture also carries its view (InspectedPicture::view): the 320 x 240
    // reference window whose top-left corner is `window` (picture pixels), with the first
    // pattern slot's report.
    void KeepViews(Point window) { viewWindow_ = window; }

    InspectedPicture Inspect(PreparedPicture prepared);
    void Finish(InspectedPicture& inspected) const;

    // The line's steps that read with `pictures`, inspect and finish; publish and warn are the
    // caller's to set. Both objects must outlive the steps.
    LineSteps StepsReadingWith(LinePictures& pictures);

private:
    Inspector& inspector_;
    std::string recipe_;
    std::optional<Point> viewWindow_;
};

}  // namespace kensa
