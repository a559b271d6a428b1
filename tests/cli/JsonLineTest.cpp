#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "results/JsonLine.h"
#include "results/NameText.h"

namespace kensa::test {
namespace {

using kensa::JsonLine;

std::string StringLine(const std::string& value) { return JsonLine().String("s", value).Text(); }

TEST(JsonLine, WritesFieldsInOrderOnOneLine) {
    const int32_t xy[] = {1, 2, 3, 4};
    const std::string texts[] = {"A", ""};
    const std::string numbers[] = {"1.500", "-0.250"};
    const std::string line = JsonLine()
                                 .String("file", "p.bmp")
                                 .Integer("n", -5)
                                 .Number("t", "-3.0")
                                 .Null("q")
                                 .Points("outline", xy)
                                 .Integers("centre", std::span(xy, 2))
                                 .Strings("lines", texts)
                                 .Numbers("pose", numbers)
                                 .Strings("none", {})
                                 .Text();
    EXPECT_EQ(line, R"({"file": "p.bmp", "n": -5, "t": -3.0, "q": null, )"
                    R"("outline": [[1, 2], [3, 4]], "centre": [1, 2], "lines": ["A", ""], )"
                    R"("pose": [1.5, -0.25], "none": []})");
}

TEST(JsonLine, DecimalsKeepTheirValueInTheShortestText) {
    const std::pair<std::string, std::string> cases[] = {
        {"0.281234", "0.281234"}, {"0.280000", "0.28"}, {"180.000", "180.0"},
        {"359.0", "359.0"},       {"-21.5", "-21.5"},   {"1.00000", "1.0"}};
    for (const auto& [decimal, written] : cases)
        EXPECT_EQ(JsonLine().Number("x", decimal).Text(), R"({"x": )" + written + "}") << decimal;
    EXPECT_THROW(JsonLine().Number("x", "1,5"), std::invalid_argument);
}

TEST(JsonLine, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(StringLine("a\"b\\c"), R"({"s": "a\"b\\c"})");
    EXPECT_EQ(StringLine(std::string("*A\0B*", 5)), R"({"s": "*A\u0000B*"})");
    EXPECT_EQ(StringLine("\t\n\r\b\f\x1f"), R"({"s": "\t\n\r\b\f\u001f"})");
    EXPECT_EQ(StringLine("a, b: [c]"), R"({"s": "a, b: [c]"})") << "layout characters in a string";
}

// A file name that is not valid UTF-8 still gives a line that reads back, with U+FFFD where
// the bytes were broken and the rest kept.
TEST(JsonLine, KeepsUtf8AndReplacesBrokenSequences) {
    EXPECT_EQ(StringLine("検査.bmp"), R"({"s": "検査.bmp"})");
    const std::string kReplacement = "\xEF\xBF\xBD";
    const std::string broken[] = {"a\xff" "b", "\xe6\xa4", "\xc0\xaf", "x\xed\xa0\x80y"};
    for (const std::string& name : broken) {
        const std::string line = StringLine(name);
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(line)) << line;
        const std::string value = parsed.at("s").get<std::string>();
        EXPECT_NE(value.find(kReplacement), std::string::npos) << line;
    }
    EXPECT_EQ(nlohmann::json::parse(StringLine("a\xff" "b")).at("s"), "a" + kReplacement + "b");
}

struct NameCase {
    std::string name;       // the bytes
    std::string file;       // "file" once parsed
    std::string fileBytes;  // "file_bytes"; empty: no such field
};

// Valid UTF-8 stays as it is; anything else gets a "file" that is valid UTF-8 and reads back
// by its escapes, and "file_bytes" with the exact bytes.
TEST(JsonLine, FileNamesThatAreNotUtf8ReadBackExactly) {
    const NameCase cases[] = {
        {"検査.bmp", "検査.bmp", ""},
        {"a\\x41.bmp", "a\\x41.bmp", ""},  // a valid name is never escaped
        {"ok\xf0\x9f\x98\x80", "ok\xf0\x9f\x98\x80", ""},
        {"a\xff\\b", "a\\xFF\\\\b", "61ff5c62"},
        {"\xc0\xaf", "\\xC0\\xAF", "c0af"},                     // overlong '/'
        {"x\xed\xa0\x80y", "x\\xED\\xA0\\x80y", "78eda08079"},  // a surrogate
        {"\xe6\xa4", "\\xE6\\xA4", "e6a4"},                     // cut short
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "f4908080"},  // above U+10FFFF
        {"\xe6\xa4\x9c\xff", "\xe6\xa4\x9c\\xFF", "e6a49cff"},    // a valid character kept
    };
    for (const NameCase& c : cases) {
        const nlohmann::json parsed = nlohmann::json::parse(JsonLine().File(c.name).Text());
        EXPECT_EQ(parsed.at("file"), c.file) << c.file;
        if (c.fileBytes.empty())
            EXPECT_FALSE(parsed.contains("file_bytes")) << c.file;
        else
            EXPECT_EQ(parsed.at("file_bytes"), c.fileBytes) << c.file;
    }
}

TEST(NameText, ControlCharactersAndStrayBytesNeverReachTheTerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\x1b[31mb", "a\\x1B[31mb"}, {"a\nb\t", "a\\x0Ab\\x09"}, {"\x7f", "\\x7F"},
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},  // the C1 control sequence introducer
        {"\xff", "\\xFF"},              {"a\\b", "a\\\\b"},       {"検査 é", "検査 é"}};
    for (const auto& [text, shown] : cases) EXPECT_EQ(TerminalText(text), shown) << shown;
}

}  // namespace
}  // namespace kensa::test
