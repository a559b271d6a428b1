// The recipe file's JSON: written with its keys in a fixed order, read strictly. Every key is
// known, every value has its type and range; anything else is refused with where it is.
#include <kensa/RecipeFile.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "pictures/PictureLimits.h"
#include "recipes/Base64.h"
#include "pictures/PngMemory.h"
#include "support/Parallel.h"

namespace kensa {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kVersionKey = "kensa_recipe";
constexpr const char* kPatternKind = "pattern";
constexpr const char* kBarcodeKind = "barcode";
// Far beyond any picture a reader takes, and small enough that sizes never overflow.
constexpr int64_t kLargestPictureSide = 1 << 16;
// The most pixels a recipe's picture may have: those of the largest picture a file may hold
// (8192 x 8192). Opening a recipe makes two pictures of its size; a few bytes of text must not
// ask for gigabytes.
constexpr int64_t kLargestPicturePixels = kPictureBudgetBytes / kBytesPerPixelRead;

// Why a recipe cannot have a picture of `size`; empty when it can.
std::string PictureSizeRefusal(PictureSize size) {
    if (int64_t{size.width} * size.height <= kLargestPicturePixels) return {};
    return "the picture of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels is larger than a recipe's picture may be (" + std::to_string(kLargestPicturePixels) +
           " pixels, as many as the largest picture file Kensa reads)";
}

// ---- Writing ---------------------------------------------------------------------------------

Json PointJson(Point p) { return Json::array({p.X, p.Y}); }
Json RectJson(const Rect& r) { return Json::array({r.Left, r.Top, r.Right, r.Bottom}); }

Json SlotSettingsJson(const RecipeSlot& slot) {
    Json json;
    json["kind"] = slot.kind == SlotKind::Pattern ? kPatternKind : kBarcodeKind;
    json["reference_window"] = PointJson(slot.referenceWindow);
    if (slot.kind == SlotKind::Pattern) {
        json["frame"] = RectJson(slot.frame);
        json["size_class"] = slot.sizeClass;
        json["quality"] = slot.quality;
        json["judgement"] = slot.judgement;
    } else {
        json["region"] = RectJson(slot.frame);
        json["expected"] = slot.barcode.expected;
        json["scan_lines"] = slot.barcode.scanLines;
        json["gray"] = slot.barcode.grayConversion;
        json["smoothing"] = slot.barcode.smoothing;
        json["separability"] = slot.barcode.separabilityPercent;
    }
    json["follows"] = slot.follows;
    return json;
}

Json RecipeJson(const Recipe& recipe, bool withPixels) {
    Json json;
    json[kVersionKey] = kRecipeFormatVersion;
    json["picture"] = {{"width", recipe.pictureSize.width}, {"height", recipe.pictureSize.height}};
    Json slots = Json::array();
    for (const RecipeSlot& slot : recipe.slotList) {
        Json entry = SlotSettingsJson(slot);
        if (withPixels) entry["window_png"] = EncodeBase64(EncodeRgbPng(slot.windowPixels));
        slots.push_back(std::move(entry));
    }
    json["slots"] = std::move(slots);
    return json;
}

// ---- Reading ---------------------------------------------------------------------------------

// The fields of one JSON object, each taken once with its type and range; Finish refuses the
// keys nobody took.
class Fields {
public:
    Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) Fail("is not a JSON object");
    }

    const Json& Take(const std::string& key) {
        const auto found = object_.find(key);
        if (found == object_.end()) Fail("has no \"" + key + "\"");
        taken_.insert(key);
        return *found;
    }

    int32_t Integer(const std::string& key, int64_t lowest, int64_t highest) {
        const Json& value = Take(key);
        if (!value.is_number_integer()) FailAt(key, "is not a whole number");
        const int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}
                                   ? std::numeric_limits<int64_t>::max()
                                   : value.get<int64_t>();
        if (number < lowest || number > highest)
            FailAt(key, value.dump() + " is outside " + std::to_string(lowest) + ".." + std::to_string(highest));
        return static_cast<int32_t>(number);
    }

    const std::string& Text(const std::string& key) {
        const Json& value = Take(key);
        if (!value.is_string()) FailAt(key, "is not a text");
        return value.get_ref<const std::string&>();
    }

    std::vector<int32_t> Integers(const std::string& key, size_t count, int64_t lowest, int64_t highest) {
        const Json& value = Take(key);
        if (!value.is_array() || value.size() != count)
            FailAt(key, "is not a list of " + std::to_string(count) + " whole numbers");
        std::vector<int32_t> numbers;
        for (const Json& item : value) {
            if (!item.is_number_integer()) FailAt(key, "is not a list of " + std::to_string(count) + " whole numbers");
            const int64_t number = item.is_number_unsigned() && item.get<uint64_t>() > uint64_t{INT64_MAX}
                                       ? std::numeric_limits<int64_t>::max()
                                       : item.get<int64_t>();
            if (number < lowest || number > highest)
                FailAt(key, item.dump() + " is outside " + std::to_string(lowest) + ".." +
                                std::to_string(highest));
            numbers.push_back(static_cast<int32_t>(number));
        }
        return numbers;
    }

    void Finish() const {
        for (const auto& [key, value] : object_.items())
            if (!taken_.count(key)) Fail("has \"" + key + "\", which a recipe does not hold");
    }

    [[noreturn]] void Fail(const std::string& what) const { throw Error(where_ + " " + what); }
    [[noreturn]] void FailAt(const std::string& key, const std::string& what) const {
        throw Error(where_ + ": \"" + key + "\" " + what);
    }

private:
    const Json& object_;
    std::string where_;
    std::set<std::string> taken_;
};

constexpr int64_t kAnyCoordinate = std::numeric_limits<int32_t>::max();

Rect RectFrom(const std::vector<int32_t>& c) { return {c[0], c[1], c[2], c[3]}; }

Bitmap24 WindowPixelsFrom(const std::string& text, const std::string& where) {
    const std::optional<std::vector<uint8_t>> png = DecodeBase64(text);
    if (!png) throw Error(where + ": \"window_png\" is not base64");
    try {
        return DecodeRgbPng(*png, kReferenceWindowWidth, kReferenceWindowHeight);
    } catch (const Error& e) {
        throw Error(where + ": \"window_png\": " + e.what());
    }
}

// A slot's settings as read from the front, its window's pixels still to decode (the slots'
// windows, most of a recipe's reading, are decoded side by side afterwards). The refusals are
// kept to be given in the order a reading from the front meets them: a setting, the window,
// a key the slot does not hold.
struct SlotRead {
    RecipeSlot slot;
    std::string where;
    const std::string* windowText = nullptr;  // the text of "window_png", in the document
    std::exception_ptr settingRefusal;        // nothing after it is read
    std::exception_ptr windowRefusal;
    std::exception_ptr keyRefusal;
};

SlotRead SlotSettingsFrom(const Json& json, size_t index, int64_t slotCount) {
    SlotRead read;
    read.where = "slot " + std::to_string(index + 1);
    RecipeSlot& slot = read.slot;
    try {
        Fields fields(json, read.where);
        const std::string kind = fields.Text("kind");
        if (kind != kPatternKind && kind != kBarcodeKind)
            fields.FailAt("kind", "is \"" + kind + "\", not \"pattern\" or \"barcode\"");
        slot.kind = kind == kPatternKind ? SlotKind::Pattern : SlotKind::Barcode;
        const std::vector<int32_t> window = fields.Integers("reference_window", 2, 0, kLargestPictureSide);
        slot.referenceWindow = {window[0], window[1]};
        if (slot.kind == SlotKind::Pattern) {
            slot.frame = RectFrom(fields.Integers("frame", 4, -kAnyCoordinate, kAnyCoordinate));
            slot.sizeClass = fields.Integer("size_class", 1, 4);
            slot.quality = fields.Integer("quality", kLowestStrictness, kHighestStrictness);
            slot.judgement = fields.Integer("judgement", kLowestStrictness, kHighestStrictness);
        } else {
            slot.frame = RectFrom(fields.Integers("region", 4, -kAnyCoordinate, kAnyCoordinate));
            slot.barcode.region = slot.frame;
            slot.barcode.expected = fields.Text("expected");
            slot.barcode.scanLines = fields.Integer("scan_lines", INT32_MIN, INT32_MAX);
            slot.barcode.grayConversion = fields.Integer("gray", INT32_MIN, INT32_MAX);
            slot.barcode.smoothing = fields.Integer("smoothing", INT32_MIN, INT32_MAX);
            slot.barcode.separabilityPercent = fields.Integer("separability", INT32_MIN, INT32_MAX);
        }
        slot.follows = fields.Integer("follows", 0, slotCount);
        read.windowText = &fields.Text("window_png");
        try {
            fields.Finish();
        } catch (const Error&) {
            read.keyRefusal = std::current_exception();
        }
    } catch (const Error&) {
        read.settingRefusal = std::current_exception();
    }
    return read;
}

// Every window of `slots` decoded, on as many threads as there are cores.
void DecodeWindows(std::vector<SlotRead>& slots) {
    ParallelFor(static_cast<int32_t>(slots.size()), ResolveThreadCount(0), 1, [&slots](int32_t i) {
        SlotRead& read = slots[static_cast<size_t>(i)];
        if (!read.windowText) return;
        try {
            read.slot.windowPixels = WindowPixelsFrom(*read.windowText, read.where);
        } catch (...) {
            read.windowRefusal = std::current_exception();
        }
    });
}

Recipe RecipeFrom(const Json& json) {
    if (!json.is_object() || !json.contains(kVersionKey))
        throw Error("this is not a Kensa recipe (it has no \"kensa_recipe\" format version)");
    Fields fields(json, "the recipe");
    const Json& version = fields.Take(kVersionKey);
    if (!version.is_number_integer() || version.get<int64_t>() < 1)
        throw Error("the format version \"kensa_recipe\" is not a whole number from 1");
    if (version.get<int64_t>() > kRecipeFormatVersion)
        throw Error("the recipe is of format version " + version.dump() + ", newer than this Kensa reads (" +
                    std::to_string(kRecipeFormatVersion) + ")");
    Recipe recipe;
    Fields picture(fields.Take("picture"), "the recipe's \"picture\"");
    recipe.pictureSize.width = picture.Integer("width", kReferenceWindowWidth, kLargestPictureSide);
    recipe.pictureSize.height = picture.Integer("height", kReferenceWindowHeight, kLargestPictureSide);
    picture.Finish();
    if (const std::string refusal = PictureSizeRefusal(recipe.pictureSize); !refusal.empty()) throw Error(refusal);
    const Json& slots = fields.Take("slots");
    if (!slots.is_array() || slots.empty() || slots.size() > static_cast<size_t>(kMaxRecipeSlots))
        throw Error("the recipe's \"slots\" is not a list of 1 to " + std::to_string(kMaxRecipeSlots) + " slots");
    std::vector<SlotRead> read;
    for (size_t i = 0; i < slots.size(); ++i) {
        read.push_back(SlotSettingsFrom(slots[i], i, static_cast<int64_t>(slots.size())));
        if (read.back().settingRefusal) break;
    }
    DecodeWindows(read);
    for (SlotRead& slot : read) {
        for (const std::exception_ptr& refusal : {slot.settingRefusal, slot.windowRefusal, slot.keyRefusal})
            if (refusal) std::rethrow_exception(refusal);
        recipe.slotList.push_back(std::move(slot.slot));
    }
    fields.Finish();
    return recipe;
}

}  // namespace

std::string RecipeText(const Recipe& recipe) {
    if (const std::string refusal = PictureSizeRefusal(recipe.pictureSize); !refusal.empty()) throw Error(refusal);
    return RecipeJson(recipe, true).dump(2) + "\n";
}

std::string RecipeSettingsText(const Recipe& recipe) { return RecipeJson(recipe, false).dump(2); }

Recipe ParseRecipe(std::string_view text, const std::string& name) {
    Json json;
    // The keys of each object being read: JSON lets an object name a key twice, and the parser
    // would keep the last value without a word.
    std::vector<std::set<std::string>> keys;
    const auto onceEachKey = [&keys](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        if (event == Json::parse_event_t::object_end) keys.pop_back();
        if (event == Json::parse_event_t::key && !keys.back().insert(parsed.get<std::string>()).second)
            throw Error("the key \"" + parsed.get<std::string>() + "\" is given twice in one object");
        return true;
    };
    try {
        json = Json::parse(text.begin(), text.end(), onceEachKey);
    } catch (const Json::parse_error& e) {
        throw RecipeError(name, std::string("the recipe is not whole JSON (") + e.what() + ")");
    } catch (const Json::exception& e) {
        // A number beyond a double's range ("1e400") is well-formed JSON that the parser cannot hold.
        throw RecipeError(name, std::string("the recipe holds a number beyond what can be read (") + e.what() + ")");
    } catch (const Error& e) {
        throw RecipeError(name, e.what());
    }
    try {
        return RecipeFrom(json);
    } catch (const RecipeError&) {
        throw;
    } catch (const Error& e) {
        throw RecipeError(name, e.what());
    }
}

}  // namespace kensa
