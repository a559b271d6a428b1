#pragma once
// Recipe files (".kensa"): an inspection program in one file that needs no other, in the
// format of docs/recipe-format.md (one JSON document; each slot's reference window as an
// embedded PNG). Library Kensa::recipes.
//
// Saving is safe: the file is written whole to a temporary file in the same folder, flushed to
// the disk and renamed over the target, so a crash or a full disk never leaves half a recipe
// or loses the old one. Opening is strict: anything truncated, damaged, hand-edited out of
// range or of a newer format is refused with RecipeError naming the file and what is wrong.
// A recipe is data only: nothing in it is run, and no name in it makes Kensa read or write
// another file.
#include <string>
#include <string_view>

#include <kensa/Errors.h>
#include <kensa/Inspector.h>
#include <kensa/Recipe.h>

namespace kensa {

// The format version this Kensa writes, and the newest it reads.
constexpr int kRecipeFormatVersion = 1;

enum class ExistingRecipe { Replace, Keep };

// Writes `recipe` to `path`. With ExistingRecipe::Keep a file already there is left alone and
// WriteError says so. Throws WriteError (nothing changed at `path`) when it cannot be written.
void SaveRecipe(const Recipe& recipe, const std::string& path, ExistingRecipe existing = ExistingRecipe::Replace);
// The inspector's program (Inspector::ToRecipe) to `path`.
void SaveRecipe(const Inspector& inspector, const std::string& path,
                ExistingRecipe existing = ExistingRecipe::Replace);

// Reads the recipe in `path`. Throws RecipeError naming the file and the fault.
Recipe ReadRecipe(const std::string& path);
// An inspector set up by the recipe in `path`, ready to inspect. Throws RecipeError.
Inspector OpenRecipe(const std::string& path);

// The recipe as the file holds it, and back; `name` names the text in errors. RecipeText throws
// Error for a picture of more pixels than the largest picture file Kensa reads (8192 x 8192):
// such a recipe could not be opened.
std::string RecipeText(const Recipe& recipe);
Recipe ParseRecipe(std::string_view text, const std::string& name);

// The recipe's settings as JSON, without the pixels (kensa-cli recipe show).
std::string RecipeSettingsText(const Recipe& recipe);

}  // namespace kensa
