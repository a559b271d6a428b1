// Saving a recipe: a write that fails leaves the old recipe whole and no temporary file; Keep
// refuses any file already there; a symbolic link at the target is replaced, never followed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>

#include <kensa/RecipeFile.h>

#include "support/FileSizeLimit.h"
#include "RecipeSupport.h"

namespace kensa::test {
namespace {

namespace fs = std::filesystem;

class SavedRecipe : public RecipeFolder {
protected:
    void SetUp() override {
        RecipeFolder::SetUp();
        linked_ = SceneInspector(true).ToRecipe();
        // The old recipe: the same scene without the link, so the two files differ.
        old_ = SceneInspector(false).ToRecipe();
        SaveRecipe(old_, Target());
        oldText_ = ReadAll(Target());
        ASSERT_NE(oldText_, RecipeText(linked_));
    }
    std::string Target() const { return (dir / "line3.kensa").string(); }
    Recipe linked_;
    Recipe old_;
    std::string oldText_;
};

TEST_F(SavedRecipe, FailedWriteLeavesTheOldRecipeAndNoTemporaryFile) {
    const std::set<std::string> before = Names(dir);
    const std::string text = RecipeText(linked_);
    try {
        const FileSizeLimit limit(text.size() / 2);
        SaveRecipe(linked_, Target());
        FAIL() << "saved under a limit of half its size";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.fileName(), Target());
        EXPECT_EQ(e.reason(), "File too large");
    }
    EXPECT_EQ(Names(dir), before);
    EXPECT_EQ(ReadAll(Target()), oldText_);
    EXPECT_EQ(OpenRecipe(Target()).ToRecipe().slotList[1].follows, 0);
}

TEST_F(SavedRecipe, KeepRefusesAnyFileAlreadyThereAndReplaceReplacesIt) {
    EXPECT_THROW(SaveRecipe(linked_, Target(), ExistingRecipe::Keep), WriteError);
    EXPECT_EQ(ReadAll(Target()), oldText_);
    SaveRecipe(linked_, Target(), ExistingRecipe::Replace);
    EXPECT_EQ(ReadAll(Target()), RecipeText(linked_));
    EXPECT_EQ(Names(dir), std::set<std::string>{"line3.kensa"});
    // A new name is written with Keep as with Replace.
    SaveRecipe(old_, (dir / "new.kensa").string(), ExistingRecipe::Keep);
    EXPECT_EQ(ReadAll(dir / "new.kensa"), oldText_);
}

TEST_F(SavedRecipe, SymbolicLinkAtTheTargetIsReplacedNotFollowed) {
    const fs::path link = dir / "link.kensa";
    fs::create_symlink(Target(), link);
    fs::create_symlink(dir / "nowhere.kensa", dir / "dangling.kensa");
    // Keep refuses a link as it refuses a file, even one that leads nowhere.
    for (const char* name : {"link.kensa", "dangling.kensa"})
        EXPECT_THROW(SaveRecipe(linked_, (dir / name).string(), ExistingRecipe::Keep), WriteError) << name;
    EXPECT_FALSE(fs::exists(dir / "nowhere.kensa"));

    SaveRecipe(linked_, link.string(), ExistingRecipe::Replace);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(link), RecipeText(linked_));
    EXPECT_EQ(ReadAll(Target()), oldText_);
    SaveRecipe(linked_, (dir / "dangling.kensa").string(), ExistingRecipe::Replace);
    EXPECT_FALSE(fs::is_symlink(dir / "dangling.kensa"));
    EXPECT_FALSE(fs::exists(dir / "nowhere.kensa"));
}

TEST_F(SavedRecipe, UnregisteredInspectorSavesNothing) {
    Inspector fresh;
    EXPECT_THROW(SaveRecipe(fresh, Target()), Error);
    EXPECT_EQ(ReadAll(Target()), oldText_);
}

}  // namespace
}  // namespace kensa::test
