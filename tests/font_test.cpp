// SPDX-License-Identifier: MIT
// The built-in font's coverage and metrics, checked over the whole table at once: which
// codes are empty, which repeat the question mark, which Cyrillic letters are Latin ones,
// and where ink may lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "overlay/font.h"

namespace {

using CodeSet = std::set<uint32_t>;

const uint8_t* Glyph(uint32_t code) {
    return kBitmapFont + code * 8;
}

bool HasInk(uint32_t code) {
    for (int r = 0; r < 8; ++r) {
        if (Glyph(code)[r] != 0) return true;
    }
    return false;
}

// The codes whose glyphs satisfy `test`.
template <typename Test> CodeSet CodesWhere(Test test) {
    CodeSet codes;
    for (uint32_t code = 0; code < 256; ++code) {
        if (test(code)) codes.insert(code);
    }
    return codes;
}

CodeSet Range(uint32_t first, uint32_t last) {
    CodeSet codes;
    for (uint32_t code = first; code <= last; ++code) codes.insert(code);
    return codes;
}

CodeSet Union(std::initializer_list<CodeSet> sets) {
    CodeSet all;
    for (const CodeSet& s : sets) all.insert(s.begin(), s.end());
    return all;
}

CodeSet Chars(const char* text) {
    CodeSet codes;
    for (const char* p = text; *p != '\0'; ++p) codes.insert(static_cast<unsigned char>(*p));
    return codes;
}

std::string Names(const CodeSet& codes) {
    std::string out;
    char buffer[8];
    for (uint32_t code : codes) {
        std::snprintf(buffer, sizeof buffer, "0x%02X ", code);
        out += buffer;
    }
    return out.empty() ? "(none)" : out;
}

// Code page 1251 codes of the letters with their own glyphs.
constexpr uint32_t kShortUCapital = 0xA1, kShortU = 0xA2, kCurrency = 0xA4, kYoCapital = 0xA8;
constexpr uint32_t kYeCapital = 0xAA, kYiCapital = 0xAF, kYo = 0xB8, kNumero = 0xB9;
constexpr uint32_t kYe = 0xBA, kYi = 0xBF;
constexpr uint32_t kDe = 0xC4, kZe = 0xC7, kTse = 0xD6, kShcha = 0xD9, kHard = 0xDA;
constexpr uint32_t kBe = 0xE1, kShortI = 0xE9;

const CodeSet kQuestionCopies = Union({Range(0x80, 0x9F),
                                       {0xA3, 0xA9},
                                       Range(0xA5, 0xA7),
                                       Range(0xAB, 0xAE),
                                       Range(0xB1, 0xB6),
                                       Range(0xBB, 0xBE)});

// Letters and digits: ASCII, the Cyrillic alphabet and the code page 1251 extra letters.
const CodeSet kLettersAndDigits =
    Union({Range('0', '9'),
           Range('A', 'Z'),
           Range('a', 'z'),
           Range(0xC0, 0xFF),
           {kShortUCapital, kShortU, kYoCapital, kYeCapital, kYiCapital, kYo, kYe, kYi}});

// Capitals and digits are the full seven rows high.
const CodeSet kCapitalsAndDigits = Union({Range('0', '9'),
                                          Range('A', 'Z'),
                                          Range(0xC0, 0xDF),
                                          {kShortUCapital, kYoCapital, kYeCapital, kYiCapital}});

// Small letters with neither ascender nor dot nor breve: their first ink row is row 2.
const CodeSet kXHeightLetters =
    Union({Chars("acegmnopqrsuvwxyz"), Range(0xE0, 0xFF), {kYe}}); // minus б and й below

const CodeSet kRow7 = Union({Chars("gjpqy,;_"),
                             {kShortU, kDe, kTse, kShcha, 0xE4, 0xF0, 0xF3, 0xF6, 0xF9},
                             {0x08, 0x0A, 0x17}});
const CodeSet kColumn0 =
    Union({{kDe, kZe, kHard, 0xE4, 0xEB, 0xFA}, {kNumero, kCurrency}, Chars("_"), {0x08, 0x0A}});

} // namespace

TEST(kBitmapFont, SampleGlyphsHaveTheirExactBytes) {
    struct Sample {
        uint32_t code;
        uint8_t rows[8];
    };
    const Sample samples[] = {
        {0x41, {0x38, 0x44, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x00}},
        {0x3F, {0x38, 0x44, 0x04, 0x18, 0x10, 0x00, 0x10, 0x00}},
        {0x30, {0x38, 0x44, 0x4C, 0x54, 0x64, 0x44, 0x38, 0x00}},
        {0x67, {0x00, 0x00, 0x3C, 0x44, 0x44, 0x3C, 0x04, 0x38}},
        {0xC4, {0x38, 0x48, 0x48, 0x48, 0x48, 0x48, 0xFC, 0x84}},
        {0xC6, {0x54, 0x54, 0x54, 0x38, 0x54, 0x54, 0x54, 0x00}},
        {0xB8, {0x28, 0x00, 0x38, 0x44, 0x78, 0x40, 0x38, 0x00}},
    };
    for (const Sample& s : samples) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(Glyph(s.code)[r], s.rows[r])
                << "glyph 0x" << std::hex << s.code << " row " << r;
        }
    }
}

TEST(kBitmapFont, CoverageEmptyGlyphsAndQuestionMarkCopies) {
    EXPECT_EQ(Names(CodesWhere([](uint32_t c) { return !HasInk(c); })), Names({0x00, 0x20, 0xA0}))
        << "the codes without ink";
    const auto isQuestionMark = [](uint32_t c) {
        return c != '?' && std::memcmp(Glyph(c), Glyph('?'), 8) == 0;
    };
    EXPECT_EQ(Names(CodesWhere(isQuestionMark)), Names(kQuestionCopies))
        << "the codes that repeat the question mark";
}

TEST(kBitmapFont, CyrillicLookAlikesAreTheLatinGlyphs) {
    // А В Е К М Н О Р С Т Х and а е о р с у х.
    const struct {
        uint32_t cyrillic;
        char latin;
    } pairs[] = {{0xC0, 'A'}, {0xC2, 'B'}, {0xC5, 'E'}, {0xCA, 'K'}, {0xCC, 'M'}, {0xCD, 'H'},
                 {0xCE, 'O'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD5, 'X'}, {0xE0, 'a'},
                 {0xE5, 'e'}, {0xEE, 'o'}, {0xF0, 'p'}, {0xF1, 'c'}, {0xF3, 'y'}, {0xF5, 'x'}};
    CodeSet sharing;
    for (const auto& p : pairs) {
        EXPECT_EQ(std::memcmp(Glyph(p.cyrillic), Glyph(static_cast<unsigned char>(p.latin)), 8), 0)
            << "0x" << std::hex << p.cyrillic << " and " << p.latin;
        sharing.insert(p.cyrillic);
    }
    // Every other glyph with ink is a design of its own, so no character is mistaken for
    // another one.
    CodeSet duplicates;
    for (uint32_t a = 0; a < 256; ++a) {
        if (!HasInk(a) || sharing.count(a) || kQuestionCopies.count(a)) continue;
        for (uint32_t b = a + 1; b < 256; ++b) {
            if (sharing.count(b) || kQuestionCopies.count(b)) continue;
            if (std::memcmp(Glyph(a), Glyph(b), 8) == 0) duplicates.insert(b);
        }
    }
    EXPECT_EQ(Names(duplicates), Names({})) << "glyphs equal to an earlier one";
}

TEST(kBitmapFont, Metrics) {
    const auto inkIn = [](uint32_t code, uint8_t columnMask, int firstRow, int lastRow) {
        for (int r = firstRow; r <= lastRow; ++r) {
            if (Glyph(code)[r] & columnMask) return true;
        }
        return false;
    };
    constexpr uint8_t kColumns6And7 = 0x03, kColumn0Bit = 0x80, kAllColumns = 0xFF;
    EXPECT_EQ(Names(CodesWhere([&](uint32_t c) { return inkIn(c, kColumns6And7, 0, 7); })),
              Names({}))
        << "glyphs with ink in column 6 or 7";
    EXPECT_EQ(Names(CodesWhere([&](uint32_t c) { return inkIn(c, kAllColumns, 7, 7); })),
              Names(kRow7))
        << "glyphs with ink in row 7";
    EXPECT_EQ(Names(CodesWhere([&](uint32_t c) { return inkIn(c, kColumn0Bit, 0, 7); })),
              Names(kColumn0))
        << "glyphs with ink in column 0";
    // With the exceptions above, letters and digits keep to columns 1..5 of rows 0..6;
    // capitals and digits reach both row 0 and row 6.
    EXPECT_EQ(Names(CodesWhere([&](uint32_t c) {
                  return kCapitalsAndDigits.count(c) &&
                         !(inkIn(c, kAllColumns, 0, 0) && inkIn(c, kAllColumns, 6, 6));
              })),
              Names({}))
        << "capitals or digits not seven rows high";
    CodeSet xHeight = kXHeightLetters;
    xHeight.erase(kBe);
    xHeight.erase(kShortI);
    EXPECT_EQ(Names(CodesWhere([&](uint32_t c) {
                  return xHeight.count(c) &&
                         (inkIn(c, kAllColumns, 0, 1) || !inkIn(c, kAllColumns, 2, 2));
              })),
              Names({}))
        << "small letters without ascender or dot that do not start at row 2";
    EXPECT_EQ(
        Names(CodesWhere([&](uint32_t c) { return kLettersAndDigits.count(c) && !HasInk(c); })),
        Names({}))
        << "letters without ink";
}
