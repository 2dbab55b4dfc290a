// SPDX-License-Identifier: MIT
// The text the Windows seam hands the system: UTF-8 <-> UTF-16 (names in any script,
// characters past the basic plane, lone surrogates, long names, and UTF-8 that is not
// UTF-8), and a command line split the way the C runtime splits it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/wide_text.h"

namespace {

using taruk_platform::SplitCommandLine;
using taruk_platform::Utf16ToUtf8;
using taruk_platform::Utf8ToUtf16;

TEST(WideText, ValidUtf8RoundTrips) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"assets\\map.dat", u"assets\\map.dat"},
        {"Уровни ü Łódź 関", u"Уровни ü Łódź 関"},
        {"\xF0\x9F\x99\x82", u"\U0001F642"},                   // a pair of surrogates
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"}, // the largest of each length
        {"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000"}, // the smallest
    };
    for (const auto& c : cases) {
        std::u16string wide;
        ASSERT_TRUE(Utf8ToUtf16(c.utf8, wide)) << c.utf8;
        EXPECT_EQ(wide, c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(wide), c.utf8);
    }
}

TEST(WideText, InvalidUtf8IsRefused) {
    const char* cases[] = {
        "\xC0\xAF",             // '/' in two bytes: an over-long form
        "\xE0\x80\xAF",         // and in three
        "\xF0\x80\x80\xAF",     // and in four
        "\xED\xA0\x80",         // a surrogate written in UTF-8
        "\xF4\x90\x80\x80",     // past U+10FFFF
        "\xF8\x88\x80\x80\x80", // a five-byte lead
        "ab\xD0",               // cut at the end
        "\xD0x",                // a continuation that is not one
        "\x80",                 // a continuation without a lead
        "\xCF\xF0\xE8",         // cp1251 bytes, as old level files hold them
    };
    for (const char* c : cases) {
        std::u16string wide = u"left over";
        EXPECT_FALSE(Utf8ToUtf16(c, wide)) << testing::PrintToString(std::string(c));
        EXPECT_TRUE(wide.empty());
    }
}

TEST(WideText, LoneSurrogatesBecomeTheReplacementCharacter) {
    const struct {
        std::u16string utf16;
        const char* utf8;
    } cases[] = {
        {u"a\xD800", "a\xEF\xBF\xBD"},                           // a high one at the end
        {u"\xDC00z", "\xEF\xBF\xBDz"},                           // a low one first
        {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"}, // a high one before a pair
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

TEST(WideText, NamesLongerThanTheOldPathLimitKeepEveryCharacter) {
    std::string name = "C:\\";
    for (int i = 0; i < 40; ++i) name += "Łódź 関\\";
    name += "уровень.txt";
    ASSERT_GT(name.size(), 260u);
    std::u16string wide;
    ASSERT_TRUE(Utf8ToUtf16(name, wide));
    EXPECT_EQ(wide.size(), 3u + 40u * 7u + 11u);
    EXPECT_EQ(Utf16ToUtf8(wide), name);
}

TEST(WideText, CommandLinesSplitAsTheRuntimeSplitsThem) {
    const struct {
        std::u16string line;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"tool.exe", {u"tool.exe"}},
        {u"\"C:\\Уровни ü\\tool.exe\" check  a.txt\t b",
         {u"C:\\Уровни ü\\tool.exe", u"check", u"a.txt", u"b"}},
        {u"t --caption \"Привет мир\"", {u"t", u"--caption", u"Привет мир"}},
        {u"t \"a b\"c d", {u"t", u"a bc", u"d"}},
        {u"t a\\\\b \"c:\\dir\\\\\" x", {u"t", u"a\\\\b", u"c:\\dir\\", u"x"}},
        {u"t a\\\"b", {u"t", u"a\"b"}},       // 2n+1 backslashes: a literal quote
        {u"t a\\\\\\\"b", {u"t", u"a\\\"b"}}, // three and a quote
        {u"t \"\" x", {u"t", u"", u"x"}},     // an empty argument
        {u"t \"a\"\"b\"", {u"t", u"a\"b"}},   // "" inside quotes
        {u"t \"open", {u"t", u"open"}},       // a quote left open runs to the end
        {u"t   ", {u"t"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << Utf16ToUtf8(c.line);
    }
}

} // namespace
