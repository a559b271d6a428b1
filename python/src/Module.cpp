// kensa._kensa: the public kensa::Inspector for Python. The package kensa (kensa/__init__.py)
// re-exports it.
//
// Each call copies the NumPy picture first, with the GIL held; the registration, the search and
// the barcode read then run without it, so other Python threads go on meanwhile. One inspector
// works on one thread at a time (a second call waits for the first); separate inspectors work
// side by side.
#include <array>
#include <memory>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kensa/kensa.h>
#include <kensa/Pictures.h>
#include <kensa/RecipeFile.h>

#include "Errors.h"
#include "Pictures.h"
#include "Reports.h"

namespace py = pybind11;

namespace kensa::python {

namespace {

// kensa-cli's range of --threads; the library takes any count, which could ask the system for
// more threads than it has.
constexpr int32_t kMostThreads = 256;

// Rejects quality or judgement outside kLowestStrictness..kHighestStrictness with an Error naming
// the argument and the value, before any picture is copied or any lock is taken.
void RequireStrictness(const char* what, int32_t value) {
    if (value < kLowestStrictness || value > kHighestStrictness)
        throw Error(std::string("inspect(): ") + what + " must be a whole number from " +
                    std::to_string(kLowestStrictness) + " to " + std::to_string(kHighestStrictness) + ", not " +
                    std::to_string(value));
}

using Pair = std::array<int32_t, 2>;
using Quad = std::array<int32_t, 4>;

// What the inspector is set up for: one pattern, one barcode, or several slots (a recipe).
enum class SlotKind { None, Pattern, Barcode, Several };

// Wraps one Inspector for Python. busy_ guards inspector_ and kind_; every method that reads or
// changes them takes it only after the GIL is released, so a thread waiting for the inspector does
// not stop other Python threads. NumPy pictures are copied into Bitmap24 while the GIL is still
// held.
class PyInspector {
public:
    // threads_ is set in the initialiser, then checked to be 0 or 1..kMostThreads, with an Error
    // otherwise, so an out-of-range count never reaches the library.
    explicit PyInspector(int32_t threads) : threads_(threads) {
        if (threads < 0 || threads > kMostThreads)
            throw Error("Inspector(): threads must be 0 (one per processor core) or 1 to " +
                        std::to_string(kMostThreads) + ", not " + std::to_string(threads));
        inspector_.SetThreadCount(threads);
    }

    // A registration builds a fresh inspector and keeps it only once the pattern has proved
    // itself, so that a refused one leaves the old registration in place; the fresh one starts
    // as kensa-cli's does for each run.
    void Register(const py::object& picture, Pair window, std::optional<Quad> frame, std::optional<Quad> drag,
                  const std::string& name) {
        // Exactly one of frame and drag must be given: both or neither is a TypeError.
        if (frame.has_value() == drag.has_value())
            throw py::type_error("register(): give either frame=(x1, y1, x2, y2) or drag=(px, py, rx, ry)");
        // A drag's press and release points are passed as corners too; only the FrameCorner value
        // on the next line tells the two apart.
        const Quad corners = frame ? *frame : *drag;
        const FrameCorner corner = frame ? FrameCorner::AsGiven : FrameCorner::Dragged;
        // The copy is made while the GIL is held, since it reads the NumPy array; from the next
        // line on no Python object is touched.
        Bitmap24 bitmap = PictureFromArray(picture, name);
        py::gil_scoped_release released;
        // Registration runs on a local inspector without busy_, so calls on the kept one go on
        // meanwhile; only Keep locks. If Register() throws, the local inspector is discarded and
        // inspector_ and kind_ stay as they were.
        Inspector fresh = Started(std::move(bitmap), window, name);
        fresh.SetInspectionFrame({corners[0], corners[1]}, {corners[2], corners[3]}, corner);
        fresh.Register();
        Keep(std::move(fresh), SlotKind::Pattern);
    }

    void RegisterBarcode(const py::object& picture, Pair window, Quad region, const std::string& expected,
                         int32_t lines, int32_t gray, int32_t soft, int32_t separability, const std::string& name) {
        // The values go to the library unchecked here; their ranges are the library's to enforce.
        BarcodeSettings settings;
        settings.region = Rect{region[0], region[1], region[2], region[3]};
        settings.expected = expected;
        settings.scanLines = lines;
        settings.grayConversion = gray;
        settings.smoothing = soft;
        settings.separabilityPercent = separability;
        Bitmap24 bitmap = PictureFromArray(picture, name);
        py::gil_scoped_release released;
        Inspector fresh = Started(std::move(bitmap), window, name);
        fresh.RegisterBarcode(settings);
        // As in Register(), the fresh inspector replaces the old one only after RegisterBarcode()
        // has returned.
        Keep(std::move(fresh), SlotKind::Barcode);
    }

    PyInspectionReport Inspect(const py::object& picture, int32_t quality, int32_t judgement, const std::string& name) {
        RequireStrictness("quality", quality);
        RequireStrictness("judgement", judgement);
        // Copied before the GIL is released; None gives no copy, and the last picture is reused.
        std::optional<Bitmap24> bitmap = Taken(picture, name);
        py::gil_scoped_release released;
        // Declared after `released`, so the lock is let go before the GIL is taken back at the end
        // of the scope.
        const std::lock_guard lock(busy_);
        // Checked under the lock and after the copy: on Error the copy is dropped and the
        // inspector keeps its picture.
        Require(SlotKind::Pattern, "inspect()", "register()");
        PyInspectionReport report;
        // report.name is the name given, or the current picture's name when picture was None.
        report.name = Use(std::move(bitmap), name);
        report.report = inspector_.Inspect(quality, judgement);
        return report;
    }

    PyBarcodeReport ReadBarcode(const py::object& picture, const std::string& name) {
        std::optional<Bitmap24> bitmap = Taken(picture, name);
        py::gil_scoped_release released;
        const std::lock_guard lock(busy_);
        // A barcode registration is needed; any other kind raises Error.
        Require(SlotKind::Barcode, "read_barcode()", "register_barcode()");
        PyBarcodeReport report;
        report.name = Use(std::move(bitmap), name);
        report.report = inspector_.ReadBarcode();
        return report;
    }

    // The C++ side of the call overhead: what inspect() does beneath Python, timed in C++ alone.
    // Each repetition takes a copy of the picture (as UsePicture takes one by value) and
    // inspects it; gives the seconds of UsePicture + Inspect and the search's own (the takt).
    std::vector<std::pair<double, double>> NativeInspectSeconds(const py::object& picture, int32_t repetitions,
                                                                int32_t quality, int32_t judgement) {
        // Checked with the GIL held, before the picture is copied.
        if (repetitions < 1) throw Error("_native_inspect_seconds(): repetitions must be at least 1");
        RequireStrictness("quality", quality);
        RequireStrictness("judgement", judgement);
        // One copy is made under the GIL; the repetitions below copy this Bitmap24 in C++, so
        // NumPy is read only once.
        const Bitmap24 bitmap = PictureFromArray(picture, "benchmark");
        std::vector<std::pair<double, double>> seconds;
        py::gil_scoped_release released;
        const std::lock_guard lock(busy_);
        Require(SlotKind::Pattern, "_native_inspect_seconds()", "register()");
        for (int32_t i = 0; i < repetitions; ++i) {
            // A fresh copy is made for each repetition because UsePicture takes its argument by
            // value and it is moved away. The copy is made before the clock starts, so it is not
            // timed.
            Bitmap24 copy = bitmap;
            const auto start = std::chrono::steady_clock::now();
            inspector_.UsePicture(std::move(copy), "benchmark");
            const InspectionReport report = inspector_.Inspect(quality, judgement);
            const auto end = std::chrono::steady_clock::now();
            // First comes the wall time of UsePicture plus Inspect, then the takt the report gives
            // for the search alone; for example (0.012, 0.009) would mean 3 ms spent outside the
            // search.
            seconds.emplace_back(std::chrono::duration<double>(end - start).count(),
                                 std::chrono::duration<double>(report.takt).count());
        }
        // One pair per repetition, in order.
        return seconds;
    }

    // ---- Recipes ----------------------------------------------------------------------------
    void SaveRecipe(const std::string& path, std::optional<int32_t> quality, std::optional<int32_t> judgement,
                    bool replace) {
        // Nothing from Python is read, so the GIL is released at once.
        py::gil_scoped_release released;
        const std::lock_guard lock(busy_);
        if (kind_ == SlotKind::None) throw Error("save_recipe(): nothing is registered");
        // Strictness is set only when at least one of the two is given, and only for a single
        // pattern; quality=70 alone sets (70, kUsualStrictness). The change stays in the inspector
        // after the save.
        if (quality || judgement) {
            if (kind_ != SlotKind::Pattern) throw Error("save_recipe(): a barcode slot has no quality or judgement");
            inspector_.SetStrictness(quality.value_or(kUsualStrictness), judgement.value_or(kUsualStrictness));
        }
        // replace=True maps to ExistingRecipe::Replace; otherwise the existing file is kept.
        kensa::SaveRecipe(inspector_, path, replace ? ExistingRecipe::Replace : ExistingRecipe::Keep);
    }

    static std::unique_ptr<PyInspector> OpenRecipe(const std::string& path, int32_t threads) {
        // Built with the GIL held, so a thread count out of range raises Error before the file is
        // opened.
        auto opened = std::make_unique<PyInspector>(threads);
        py::gil_scoped_release released;
        Inspector inspector = kensa::OpenRecipe(path);
        // The recipe's inspector gets the same thread count that the wrapper reports in threads_.
        inspector.SetThreadCount(threads);
        const Recipe recipe = inspector.ToRecipe();
        // One slot gives its own kind; any other count of slots gives Several.
        SlotKind kind = SlotKind::Several;
        if (recipe.slotList.size() == 1)
            kind = recipe.slotList.front().kind == kensa::SlotKind::Pattern ? SlotKind::Pattern : SlotKind::Barcode;
        // Keep locks the new wrapper's busy_, which is uncontended since nothing else can see the
        // wrapper yet.
        opened->Keep(std::move(inspector), kind);
        return opened;
    }

    // Every slot in order, each with the strictness the recipe gives it.
    py::list InspectAll(const py::object& picture, const std::string& name) {
        // The copy is made before the scope below releases the GIL.
        std::optional<Bitmap24> bitmap = Taken(picture, name);
        std::vector<SlotResult> results;
        std::string shown;
        {
            // This scope ends the lock and then the GIL release before the list is built, since
            // py::cast and append need the GIL.
            py::gil_scoped_release released;
            const std::lock_guard lock(busy_);
            // Any registration kind will do, Several included.
            if (kind_ == SlotKind::None) throw Error("inspect_all(): nothing is registered");
            shown = Use(std::move(bitmap), name);
            results = inspector_.InspectAll();
        }
        py::list reports;
        // Each result becomes the report type of its slot kind, and all of them carry the same
        // picture name; the results are moved from, not copied.
        for (SlotResult& result : results) {
            if (result.kind == kensa::SlotKind::Pattern)
                reports.append(py::cast(PyInspectionReport{std::move(result.inspection), shown}));
            else
                reports.append(py::cast(PyBarcodeReport{std::move(result.barcode), shown}));
        }
        return reports;
    }

    // threads_ is const, so it is read without busy_.
    int32_t Threads() const { return threads_; }
    py::object Kind() {
        // kind_ may change under another thread's Keep, so it is read under the lock.
        const SlotKind kind = Locked([&] { return kind_; });
        if (kind == SlotKind::Pattern) return py::str("pattern");
        if (kind == SlotKind::Barcode) return py::str("barcode");
        if (kind == SlotKind::Several) return py::str("several");
        return py::none();
    }
    py::object RequiredSize() {
        const PictureSize size = Locked([&] { return inspector_.RequiredPictureSize(); });
        // A size equal to PictureSize{} stands for no registration and becomes None.
        if (size == PictureSize{}) return py::none();
        return py::make_tuple(size.width, size.height);
    }
    py::object ReferenceWindow() {
        // Registered turns the rect into nothing before a registration, so an unregistered
        // inspector's default rect is never shown.
        return RectOrNone(Locked([&] { return Registered(inspector_.ReferenceWindow()); }));
    }
    py::object InspectionFrame() {
        return RectOrNone(Locked([&] { return Registered(inspector_.InspectionFrame()); }));
    }

private:
    // `read` under the inspector's lock, waiting for it without the GIL.
    template <typename Read>
    std::invoke_result_t<const Read&> Locked(const Read& read) {
        // The GIL is released before waiting for busy_ and taken back after the lock is let go, as
        // the declaration order unwinds.
        py::gil_scoped_release released;
        const std::lock_guard lock(busy_);
        return read();
    }

    std::optional<Rect> Registered(Rect rect) const {
        // The rect is kept only when kind_ is not None.
        return kind_ == SlotKind::None ? std::nullopt : std::optional(rect);
    }

    static py::object RectOrNone(const std::optional<Rect>& r) {
        if (!r) return py::none();
        // The corners come in the order left, top, right, bottom.
        return py::make_tuple(r->Left, r->Top, r->Right, r->Bottom);
    }

    // Sets the thread count, the picture and the reference window's top-left corner, in that
    // order, on a new Inspector; any Error from them escapes and leaves the kept inspector
    // untouched.
    Inspector Started(Bitmap24 bitmap, Pair window, const std::string& name) const {
        Inspector fresh;
        fresh.SetThreadCount(threads_);
        fresh.UsePicture(std::move(bitmap), name);
        fresh.PlaceReferenceWindow({window[0], window[1]});
        return fresh;
    }

    void Keep(Inspector fresh, SlotKind kind) {
        // The only place inspector_ and kind_ are replaced, both under one lock, so no reader sees
        // one without the other.
        const std::lock_guard lock(busy_);
        inspector_ = std::move(fresh);
        kind_ = kind;
    }

    // The picture copied, or nothing for None: the picture taken last is used again.
    static std::optional<Bitmap24> Taken(const py::object& picture, const std::string& name) {
        // None gives nullopt, which Use() reads as keeping the current picture.
        if (picture.is_none()) return std::nullopt;
        return PictureFromArray(picture, name);
    }

    // Gives the inspector the picture, if there is one; returns the name of the picture it works on.
    std::string Use(std::optional<Bitmap24> bitmap, const std::string& name) {
        // With no picture, the inspector's current picture and its name stay.
        if (!bitmap) return inspector_.CurrentName();
        inspector_.UsePicture(std::move(*bitmap), name);
        return name;
    }

    void Require(SlotKind kind, const char* operation, const char* registration) const {
        if (kind_ == kind) return;
        // For example, inspect() before any registration raises "inspect(): nothing is registered
        // (register())".
        if (kind_ == SlotKind::None) throw Error(std::string(operation) + ": nothing is registered (" + registration + ")");
        // Otherwise the message names what the inspector is registered for; on a barcode
        // registration, inspect() raises "inspect(): the inspector is registered for a barcode
        // (read_barcode())".
        throw Error(std::string(operation) + ": the inspector is registered for " +
                    (kind_ == SlotKind::Pattern ? "a pattern (inspect())" : "a barcode (read_barcode())"));
    }

    const int32_t threads_;
    // Guards inspector_ and kind_; threads_ needs no guard because it never changes.
    std::mutex busy_;
    Inspector inspector_;
    // None until the first accepted registration or recipe; Require and Registered test it.
    SlotKind kind_ = SlotKind::None;
};

// The docstrings that pybind11 attaches to the class and its methods below.
constexpr const char* kInspectorDoc =
    "One inspection station: register a pattern (or a barcode region) on a reference picture,\n"
    "then inspect pictures of the same size.\n"
    "\n"
    "Pictures are NumPy arrays of uint8, H x W x 3 in blue-green-red order as cv2.imread gives\n"
    "them (any strides: rgb[..., ::-1] will do), or H x W gray arrays, whose level stands for\n"
    "all three channels. Each call copies the picture, then works without the GIL.\n"
    "\n"
    "threads: threads of the search, 0 (the default) for one per processor core, at most 256.\n"
    "Results do not depend on it. Several inspectors may work side by side on different threads;\n"
    "calls on one inspector from several threads take turns.";

constexpr const char* kRegisterDoc =
    "Registers the pattern inside the inspection frame, as kensa-cli inspect does.\n"
    "window: the 320 x 240 reference window's top-left corner (x, y) in picture pixels.\n"
    "frame: the frame's corners (x1, y1, x2, y2) in reference window pixels, taken as given\n"
    "(kensa-cli --frame-corners); or drag: a mouse drag (press x, y, release x, y) on the window,\n"
    "clamped and limited as the window does it (kensa-cli --frame). Give one of the two.\n"
    "The registration proves itself by inspecting its own picture; RegistrationRefused (with\n"
    ".problem) when the pattern is not found again where it was drawn. Error when the window leaves\n"
    "the picture or the frame does not fit the window. Whatever is refused, the inspector keeps\n"
    "the registration it had; a registration accepted replaces it, and every later picture must\n"
    "have this picture's size.";

constexpr const char* kRegisterBarcodeDoc =
    "Registers a Code 39 read, as kensa-cli barcode does. region: (x1, y1, x2, y2) in reference\n"
    "window pixels, corners included, inside the window's 2-pixel margin. expected: the text\n"
    "without start and stop characters. lines: scan lines 1..5; gray: 0 red, 1 luma, 2 mean of\n"
    "the channels; soft: smoothing passes 0..3; separability: 0..100 percent. Error for a value\n"
    "out of range, an empty text or a region outside the window; the inspector then keeps what\n"
    "it had.";

constexpr const char* kInspectDoc =
    "Searches the registered pattern in `picture` (None: the picture taken last again, under its\n"
    "own name). OK when it is found with a judgement (判定値) reaching both quality (検索品質) and\n"
    "judgement (判定基準), whole numbers 1..100. PictureSizeMismatch for a picture whose size is not\n"
    "the registration picture's: it is not judged, and until a picture of the right size is given\n"
    "inspect() raises Error. Error before a registration and for values out of range; nothing is\n"
    "taken then.";

constexpr const char* kReadBarcodeDoc =
    "Reads the registered barcode region of `picture` (None: the picture taken last again, under\n"
    "its own name).\n"
    "Raises as inspect() does.";

constexpr const char* kSaveRecipeDoc =
    "Saves what is registered as a recipe file (.kensa): the settings and the reference window's\n"
    "pixels, so that Inspector.open_recipe(path) inspects as this inspector does, number for\n"
    "number. quality and judgement: the strictness the recipe's inspection uses (50 unless given).\n"
    "The file is written whole to a temporary file beside it and renamed into place; with\n"
    "replace=False an existing file is kept and WriteError raised.";

constexpr const char* kOpenRecipeDoc =
    "An inspector set up by the recipe file `path`, ready to inspect pictures of its size.\n"
    "RecipeError (with .name and .reason) when the file cannot be opened: missing, damaged, of a\n"
    "newer format, a setting out of range.";

constexpr const char* kInspectAllDoc =
    "Inspects `picture` (None: the picture taken last again) with every slot in order, each with\n"
    "its own settings (a recipe's, or the strictness save_recipe was given): a list of\n"
    "InspectionReport for a pattern slot and BarcodeReport for a barcode slot (a linked one reads\n"
    "where the pattern was found).";

}  // namespace

}  // namespace kensa::python

// Defines the extension module _kensa: the error classes, the report classes, the Inspector class,
// two module functions and three attributes.
PYBIND11_MODULE(_kensa, module) {
    using namespace kensa::python;
    using namespace pybind11::literals;
    module.doc() = "Kensa's inspector (the package kensa re-exports everything here).";
    // The classes are the package's: named kensa.Inspector, also in the signatures below.
    const py::object ownName = module.attr("__name__");
    // pybind11 takes each class's __module__ from the module's __name__ when the class is made, so
    // the name is set to kensa until the classes exist and set back at the end.
    module.attr("__name__") = "kensa";
    AddErrors(module);
    AddReports(module);

    // Keyword arguments after py::kw_only() must be passed by name; picture may be passed by
    // position.
    py::class_<PyInspector>(module, "Inspector", kInspectorDoc)
        .def(py::init<int32_t>(), "threads"_a = 0)
        .def("register", &PyInspector::Register, kRegisterDoc, "picture"_a, py::kw_only(), "window"_a = Pair{0, 0},
             "frame"_a = py::none(), "drag"_a = py::none(), "name"_a = "reference")
        .def("register_barcode", &PyInspector::RegisterBarcode, kRegisterBarcodeDoc, "picture"_a, py::kw_only(),
             "window"_a = Pair{0, 0}, "region"_a, "expected"_a, "lines"_a = 3, "gray"_a = 0, "soft"_a = 0,
             "separability"_a = 0, "name"_a = "reference")
        .def("inspect", &PyInspector::Inspect, kInspectDoc, "picture"_a = py::none(), py::kw_only(),
             "quality"_a = kensa::kUsualStrictness, "judgement"_a = kensa::kUsualStrictness, "name"_a = "part")
        .def("read_barcode", &PyInspector::ReadBarcode, kReadBarcodeDoc, "picture"_a = py::none(), py::kw_only(),
             "name"_a = "part")
        .def("save_recipe", &PyInspector::SaveRecipe, kSaveRecipeDoc, "path"_a, py::kw_only(), "quality"_a = py::none(),
             "judgement"_a = py::none(), "replace"_a = true)
        .def_static("open_recipe", &PyInspector::OpenRecipe, kOpenRecipeDoc, "path"_a, py::kw_only(), "threads"_a = 0)
        .def("inspect_all", &PyInspector::InspectAll, kInspectAllDoc, "picture"_a = py::none(), py::kw_only(),
             "name"_a = "part")
        .def_property_readonly("threads", &PyInspector::Threads, "The thread count given (0: one per core).")
        .def_property_readonly("kind", &PyInspector::Kind,
                               "'pattern', 'barcode', 'several' (a recipe of several slots), or None before a registration.")
        .def_property_readonly("required_size", &PyInspector::RequiredSize,
                               "(width, height) every picture must have once registered; None before.")
        .def_property_readonly("reference_window", &PyInspector::ReferenceWindow,
                               "The reference window (left, top, right, bottom), picture pixels, corners\n"
                               "included; None before a registration.")
        .def_property_readonly("inspection_frame", &PyInspector::InspectionFrame,
                               "The inspection frame or barcode region as registered (left, top, right, bottom),\n"
                               "reference window pixels, corners included (a drag squared up and limited);\n"
                               "None before a registration.");

    // Bound as a module function that takes the inspector as its first argument, not as a method.
    module.def(
        "_native_inspect_seconds",
        [](PyInspector& inspector, const py::object& picture, int32_t repetitions, int32_t quality, int32_t judgement) {
            return inspector.NativeInspectSeconds(picture, repetitions, quality, judgement);
        },
        "Times UsePicture + Inspect of `picture` in C++ alone, `repetitions` times: a list of\n"
        "(seconds of the two calls, seconds of the search alone), for bench/python_overhead.py.",
        "inspector"_a, "picture"_a, "repetitions"_a, "quality"_a = kensa::kUsualStrictness,
        "judgement"_a = kensa::kUsualStrictness);

    // Reads with kensa::ReadPicture, not Qt, and converts the result to a NumPy array.
    module.def(
        "read_picture",
        [](const std::string& path) { return ArrayFromPicture(kensa::ReadPicture(path)); },
        "Reads a BMP (any kind), PNG or JPEG file without Qt into a uint8 H x W x 3 array in\n"
        "blue-green-red order, as cv2.imread gives it; PictureError (with .name and .reason) when it\n"
        "cannot be read. The pixels are those kensa-cli reads.",
        "path"_a);

    // Restores the module's own name once every class has been made.
    module.attr("__name__") = ownName;
    module.attr("__version__") = kensa::Version();
    // The reference window's width and height as a tuple.
    module.attr("REFERENCE_WINDOW_SIZE") = py::make_tuple(kensa::kReferenceWindowWidth, kensa::kReferenceWindowHeight);
}
