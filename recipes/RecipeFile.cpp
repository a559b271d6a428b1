// Recipe files: written whole through a temporary file, read from regular files only.
#include <kensa/RecipeFile.h>

#include <cstddef>
#include <span>

#include "files/AtomicFile.h"
#include "station/StationRecipe.h"
#include "pictures/PictureFile.h"

namespace kensa {

namespace {

// A recipe of five slots is well under 2 MiB; anything far larger is no recipe.
constexpr uint64_t kLargestRecipeBytes = uint64_t{64} << 20;

}  // namespace

// The text is built before the file is touched, so a recipe that cannot be written, such as one
// with an oversized picture, raises WriteError naming the path and leaves the file as it was.
void SaveRecipe(const Recipe& recipe, const std::string& path, ExistingRecipe existing) {
    std::string text;
    try {
        text = RecipeText(recipe);
    } catch (const Error& e) {
        throw WriteError(path, e.what());
    }
    WriteFileAtomically(path, std::as_bytes(std::span(text.data(), text.size())),
                        existing == ExistingRecipe::Keep ? ExistingFile::Keep : ExistingFile::Replace);
}

void SaveRecipe(const Inspector& inspector, const std::string& path, ExistingRecipe existing) {
    SaveRecipe(inspector.ToRecipe(), path, existing);
}

Recipe ReadRecipe(const std::string& path) {
    FileBytes file;
    try {
        // Read with a 64 MiB cap; a failure is reported as a RecipeError keeping only the reason.
        ReadPictureFile(path, kLargestRecipeBytes, file, "a recipe");
    } catch (const PictureError& e) {
        throw RecipeError(path, e.reason());
    }
    const std::span<const uint8_t> bytes = file.Bytes();
    // The bytes are viewed as text without copying; ParseRecipe raises RecipeError with the path
    // itself, so it needs no wrapper here.
    Recipe recipe = ParseRecipe(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    try {
        CheckRecipe(recipe);
    } catch (const Error& e) {
        throw RecipeError(path, e.what());
    }
    return recipe;
}

Inspector OpenRecipe(const std::string& path) {
    const Recipe recipe = ReadRecipe(path);
    try {
        // Errors from building the inspector are rethrown as RecipeError naming the path.
        return Inspector::FromRecipe(recipe);
    } catch (const Error& e) {
        throw RecipeError(path, e.what());
    }
}

}  // namespace kensa
