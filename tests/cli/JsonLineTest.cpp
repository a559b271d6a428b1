#include <gtest/gtest.h>

#include <string>

#include "cli/JsonLine.h"

namespace kensa::test {
namespace {

using cli::JsonString;

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonString("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(JsonString(std::string("*A\0B*", 5)), R"("*A\u0000B*")");
    EXPECT_EQ(JsonString("\t\n\r\b\f\x1f\x7f"), R"("\t\n\r\b\f\u001f\u007f")");
}

TEST(JsonString, KeepsUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(JsonString("検査.bmp"), "\"検査.bmp\"");
    EXPECT_EQ(JsonString("a\xff" "b"), R"("a\ufffdb")");
    EXPECT_EQ(JsonString("\xe6\xa4"), R"("\ufffd\ufffd")") << "a cut-off sequence";
    EXPECT_EQ(JsonString("\xc0\xaf"), R"("\ufffd\ufffd")") << "an overlong form";
}

TEST(JsonLine, WritesFieldsInOrder) {
    const int32_t xy[] = {1, 2, 3, 4};
    const std::string texts[] = {"A", ""};
    const std::string numbers[] = {"1.500", "-0.250"};
    const std::string line = cli::JsonLine()
                                 .String("file", "p.bmp")
                                 .Integer("n", -5)
                                 .Number("t", "-3.0")
                                 .Null("q")
                                 .Points("outline", xy)
                                 .Integers("centre", std::span(xy, 2))
                                 .Strings("lines", texts)
                                 .Numbers("pose", numbers)
                                 .Text();
    EXPECT_EQ(line, R"({"file": "p.bmp", "n": -5, "t": -3.0, "q": null, )"
                    R"("outline": [[1, 2], [3, 4]], "centre": [1, 2], "lines": ["A", ""], )"
                    R"("pose": [1.500, -0.250]})");
}

}  // namespace
}  // namespace kensa::test
