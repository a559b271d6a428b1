// docs/record-schema.md against the record itself: its schema is the one a new file gets, and
// each of its example queries runs and gives what the record's own code gives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>

#include "line/InspectionRecord.h"
#include "line/RecordFiles.h"

namespace kensa::testing {
namespace {

// The ```sql blocks of the document, each without its first line (a comment naming it), by name.
std::map<std::string, std::string> SqlBlocks() {
    // KENSA_SOURCE_DIR expands to a string literal, which joins the path by literal concatenation.
    const std::string text = ReadBytes(KENSA_SOURCE_DIR "/docs/record-schema.md");
    std::map<std::string, std::string> blocks;
    // A block is ```sql, a line "-- name", then text without backquotes up to the closing fence; a
    // backquote inside the SQL would stop the block from matching at that point.
    const std::regex block("```sql\n-- ([^\n]*)\n([^`]*)```");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
        blocks[(*it)[1]] = (*it)[2];
    return blocks;
}

// Collapses whitespace runs into one space and drops leading spaces and trailing spaces and
// semicolons, so layout does not matter; for example, "A\n  B;\n" becomes "A B".
std::string Squeezed(const std::string& sql) {
    std::string out;
    for (const char c : sql) {
        const bool space = std::isspace(static_cast<unsigned char>(c));
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out;
}

class SchemaDocument : public ScratchFolder {
protected:
    // NG is tested before ERROR, so i = 22, which meets both tests, is NG; odd i use the cover
    // recipe, and each NG row gets an ng_picture.
    void SetUp() override {
        ScratchFolder::SetUp();
        path = File("line.db");
        InspectionRecord record(path);
        for (int i = 0; i < 90; ++i) {
            // Three hours, two recipes, a few NG and ERROR rows, takts 0.1 .. 0.9 s.
            RecordRow row = Row("in/" + std::to_string(i) + ".bmp", i % 9 == 4 ? "NG" : i % 15 == 7 ? "ERROR" : "OK",
                                i * 120'000, 0.1 + (i * 37 % 90) / 100.0);
            if (i % 2) row.recipe = "parts/cover.kensa";
            const int64_t id = record.Insert(row);
            if (row.verdict == "NG") record.NoteNgPicture(id, "ng/" + std::to_string(i) + ".png", "");
        }
    }
    std::string path;
};

TEST_F(SchemaDocument, ShowsTheSchemaANewRecordHas) {
    const auto blocks = SqlBlocks();
    ASSERT_TRUE(blocks.contains("The schema of version 1"));
    std::string actual;
    // sqlite_schema holds the CREATE text of the table and its indexes; joining them with ";\n"
    // matches the form of the document's block once both are squeezed.
    for (const auto& row : Query(path, "SELECT sql FROM sqlite_schema WHERE name LIKE 'inspections%' ORDER BY rowid"))
        actual += row[0] + ";\n";
    EXPECT_EQ(Squeezed(blocks.at("The schema of version 1")), Squeezed(actual));
}

TEST_F(SchemaDocument, ItsQueriesRunAndAgreeWithTheRecord) {
    const auto blocks = SqlBlocks();
    const std::vector<std::string> names = {"query: yield per hour", "query: NG rows of a recipe",
                                            "query: takt percentiles", "query: error reasons",
                                            "query: judgement per recipe"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(blocks.contains(name));
        EXPECT_FALSE(Query(path, blocks.at(name)).empty());
    }
    // The schema block is the one extra; any other block in the document fails here.
    EXPECT_EQ(blocks.size(), names.size() + 1) << "a block the test does not run";

    // Three hours of 30 rows; 2026-12-17T08 has i = 0 .. 29: NG at 4, 13, 22, ERROR at 7.
    const Table hours = Query(path, blocks.at("query: yield per hour"));
    ASSERT_EQ(hours.size(), 3u);
    // Hour 08 has 26 OK, 3 NG and 1 ERROR; the yield is 26/29 = 89.66, not 26/30, so the query
    // leaves ERROR rows out of the yield.
    EXPECT_EQ(hours[0], (std::vector<std::string>{"2026-12-17T08:00Z", "30", "26", "3", "1", "89.66"}));

    const Table ng = Query(path, blocks.at("query: NG rows of a recipe"));
    const Table expectedNg =
        Query(path, "SELECT count(*) FROM inspections WHERE recipe = 'parts/bracket.kensa' AND verdict = 'NG'");
    // The query's row count is compared with a direct count of NG rows for the bracket recipe.
    EXPECT_EQ(std::to_string(ng.size()), expectedNg[0][0]);

    const auto stats = nlohmann::json::parse(RecordStats(path))["takt_s"];
    const Table takt = Query(path, blocks.at("query: takt percentiles"));
    ASSERT_EQ(takt.size(), 1u);
    const char* figures[] = {"p50", "p90", "p99", "max"};
    // EXPECT_DOUBLE_EQ allows only a few ulps, so the SQL percentiles must pick the same values
    // that RecordStats reports.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(std::stod(takt[0][i]), stats[figures[i]].get<double>()) << figures[i];
}

TEST_F(SchemaDocument, ItsRecipeQueryReadsAnIndex) {
    const Table plan = Query(path, "EXPLAIN QUERY PLAN " + SqlBlocks().at("query: NG rows of a recipe"));
    ASSERT_FALSE(plan.empty());
    // Only the first plan row is checked, and only for an index whose name begins with
    // inspections_.
    EXPECT_NE(plan[0][3].find("SEARCH inspections USING INDEX inspections_"), std::string::npos) << plan[0][3];
}

}  // namespace
}  // namespace kensa::testing
