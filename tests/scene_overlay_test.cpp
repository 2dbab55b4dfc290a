// SPDX-License-Identifier: MIT
// The scene overlay: how a caption breaks into lines, where the band and the lines
// go, the bars and the skip hint, and the scene fade over the whole frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "scene/scene_overlay.h"

namespace {

// Checks captions in two stages, first the line breaks as text and then the drawn pixels, and
// after that the fade over a whole frame. Layout turns the fixed buffers LayoutCaption fills into
// strings that can be compared with a table. The drawing tests fill the frame with a known colour,
// set the caption fields of an Engine by hand and call DrawSceneOverlay, with no level file,
// window or running scene. Because the frame is changed in place, it has to be filled again before
// each further case.
std::vector<std::string> Layout(const std::string& text) {
    char lines[kCaptionLines][kCaptionLineBytes];
    uint32_t lengths[kCaptionLines];
    // Leftover '#' characters stand where a terminator is missing, so strlen then disagrees with
    // the reported length.
    std::memset(lines, '#', sizeof lines);
    const uint32_t count = LayoutCaption(text.c_str(), lines, lengths);
    std::vector<std::string> out;
    // The second bound keeps a count that is too large from indexing past the arrays.
    for (uint32_t k = 0; k < count && k < kCaptionLines; ++k) {
        EXPECT_EQ(std::strlen(lines[k]), lengths[k]) << "line " << k << " of \"" << text << "\"";
        out.emplace_back(lines[k]);
    }
    return out;
}

// Text of n characters running through the alphabet, so a misplaced break shows.
std::string Letters(size_t n) {
    std::string s;
    // The letters repeat after 26, so the character at index 38 is 'A' + 12 = 'M', the one that
    // Letters(39) leaves for its second line.
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

TEST(CaptionLayout, BreaksAtLineFeedsAndAfter38Characters) {
    const std::string l95 = Letters(95);
    const std::string l38 = Letters(38);
    // Three full lines hold 3 * 38 = 114 characters; the last six of these 120 are dropped.
    const std::string l120 = Letters(120);
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A full line breaks before the next character is looked at. A line feed right after 38
    // characters therefore ends a second, empty line, and "tail" lands on the third. A feed at the
    // very end opens no further line, yet empty text still counts as one empty line.
    const Case cases[] = {
        {"two words on two lines", "Hello\nWorld", {"Hello", "World"}},
        {"95 characters", l95, {l95.substr(0, 38), l95.substr(38, 38), l95.substr(76)}},
        {"exactly 38 characters", l38, {l38}},
        {"39 characters", Letters(39), {l38, "M"}},
        {"38 characters and a line feed", l38 + "\ntail", {l38, "", "tail"}},
        {"a final line feed draws no line", "abc\n", {"abc"}},
        {"two line feeds leave an empty line", "ab\n\ncd", {"ab", "", "cd"}},
        {"only the first three lines", "one\ntwo\nthree\nfour", {"one", "two", "three"}},
        {"over three full lines",
         l120,
         {l120.substr(0, 38), l120.substr(38, 38), l120.substr(76, 38)}},
        {"empty text", "", {""}},
        {"a lone line feed", "\n", {""}},
        {"Cyrillic bytes pass through",
         "\xCF\xF0\xE8\xE2\xE5\xF2\n\xEC\xE8\xF0",
         {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xEC\xE8\xF0"}},
        {"other control bytes are characters", "a\tb\rc", {"a\tb\rc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Layout(c.text), c.lines) << c.name;
}

// Glyph 'A' of the font: rows 0..7, bit 7 the leftmost column.
constexpr uint8_t kGlyphA[8] = {0x38, 0x44, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x00};

// Rows lie one after another from the top, and nothing is range checked: x must stay below
// kScreenWidth and y below kScreenHeight.
uint32_t Pixel(const Framebuffer& fb, int32_t x, int32_t y) {
    return fb.pixels[y * kScreenWidth + x];
}

class SceneOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t& p : e->frame.pixels) p = kBackground;
    }
    // Uses slot 1 of two, the last valid index, so code that read slot 0 or compared with the
    // count wrongly would be noticed. The copy is unbounded and text must fit the slot; the
    // longest one used, 95 characters, takes 96 bytes with its terminator.
    void SetCaption(const char* text) {
        std::strcpy(e->world.level.messages[1].text, text);
        e->world.level.messageCount = 2;
        e->scene.captionIndex = 1;
    }
    // Rows first..last (inclusive) hold `colour` everywhere.
    void ExpectRows(int32_t first, int32_t last, uint32_t colour, const char* what) {
        // Wrong pixels are counted and reported once, as an expectation per pixel could print
        // thousands of lines.
        int32_t wrong = 0;
        for (int32_t y = first; y <= last; ++y) {
            for (int32_t x = 0; x < kScreenWidth; ++x) wrong += Pixel(e->frame, x, y) != colour;
        }
        EXPECT_EQ(wrong, 0) << what;
    }

    // The three channels differ, so a mix-up between them shows. 0xB1 is odd: 177 / 2 gives 88, or
    // 0x58, which makes the rounding visible.
    static constexpr uint32_t kBackground = 0x00A0B1C2;
    static constexpr uint32_t kHalved = 0x00505861; // each channel halved, rounded down
    // Kept on the heap because of its size: the frame's pixels alone take 320 * 240 * 4 = 307200
    // bytes.
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
};

// An empty text is still a caption and gets its band. Rows 158 to 187 start two rows above the
// first text line at 160 and end with the last glyph row of a third line, 180 + 7.
TEST_F(SceneOverlay, EmptyCaptionDarkensTheBandOnly) {
    SetCaption("");
    DrawSceneOverlay(*e);
    ExpectRows(52, 157, kBackground, "the view above the band");
    ExpectRows(158, 187, kHalved, "the band");
}

// A caption counts only while 0 <= index < messageCount. Rows 52 to 187 include those of the band,
// so any darkening there is caught.
TEST_F(SceneOverlay, NoBandWithoutAValidCaption) {
    struct Case {
        const char* name;
        int32_t captionIndex;
        uint32_t messageCount;
    };
    const Case cases[] = {
        {"no caption", -1, 2},
        {"index equal to the count", 2, 2},
        {"index past the table", 40, 40},
        {"other negative index", -2, 2},
    };
    for (const Case& c : cases) {
        for (uint32_t& p : e->frame.pixels) p = kBackground;
        // Slot 0 holds a real text, so falling back to it for a bad index would change the
        // picture.
        std::strcpy(e->world.level.messages[0].text, "never");
        e->world.level.messageCount = c.messageCount;
        e->scene.captionIndex = c.captionIndex;
        DrawSceneOverlay(*e);
        ExpectRows(52, 187, kBackground, c.name);
    }
}

// Bars, hint, band and the centred lines together; uses the real font.
TEST_F(SceneOverlay, BarsHintBandAndCentredLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> lengths; // of each line of 'A's
        // A line of 38 starts at 160 - 152 = 8 and ends before 8 + 304 = 312, which leaves eight
        // free columns on both sides.
        std::vector<int32_t> xs;
    };
    // Only the letter 'A' is used, because the glyph check below knows no other shape than
    // kGlyphA.
    const Case cases[] = {
        {"two five-letter words", "AAAAA\nAAAAA", {5, 5}, {140, 140}},
        {"95 characters", std::string(95, 'A'), {38, 38, 19}, {8, 8, 84}},
        {"one character", "A", {1}, {156}},
    };
    for (const Case& c : cases) {
        // Without a fresh fill the band would be halved a second time, from 0x50 to 0x28 in the
        // red channel.
        for (uint32_t& p : e->frame.pixels) p = kBackground;
        SetCaption(c.text.c_str());
        DrawSceneOverlay(*e);

        // Bars: black, but for the grey hint inside its ten cells at (232, 10).
        int32_t wrongBar = 0;
        int32_t hintInk = 0;
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            if (y >= 52 && y < 188) continue;
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const uint32_t p = Pixel(e->frame, x, y);
                // Ten cells of eight columns: 232 + 80 = 312. Grey is accepted only inside this
                // box, while black is accepted everywhere in the bars.
                const bool inHint = x >= 232 && x < 312 && y >= 10 && y < 19;
                if (p == 0x808080 && inHint) {
                    ++hintInk;
                } else if (p != 0) {
                    ++wrongBar;
                }
            }
        }
        EXPECT_EQ(wrongBar, 0) << c.name << ": bars";
        EXPECT_GT(hintInk, 20) << c.name << ": the skip hint";
        ExpectRows(52, 157, kBackground, c.name);

        // Each line's glyphs at x = 160 - 4n, y = 160 + 10k, full white on the band.
        for (size_t k = 0; k < c.lengths.size(); ++k) {
            const int32_t y0 = 160 + 10 * static_cast<int32_t>(k);
            for (size_t g = 0; g < c.lengths[k]; ++g) {
                for (int32_t r = 0; r < 8; ++r) {
                    for (int32_t col = 0; col < 8; ++col) {
                        // Bit 7 is column 0, so row 0 of the glyph, 0x38, has ink in columns 2, 3
                        // and 4. Columns without ink are skipped, not checked.
                        if ((kGlyphA[r] >> (7 - col) & 1) == 0) continue;
                        const int32_t x = c.xs[k] + 8 * static_cast<int32_t>(g) + col;
                        ASSERT_EQ(Pixel(e->frame, x, y0 + r), 0xFFFFFFu)
                            << c.name << ": line " << k << " glyph " << g << " at (" << x << ", "
                            << y0 + r << ")";
                    }
                }
            }
            // Nothing left of the line: the columns before it are plain band.
            for (int32_t x = 0; x < c.xs[k]; ++x) {
                // Row 3 of the glyph is 0x44, with ink in columns 1 and 5, so a line begun one
                // cell too early would leave white in the columns looked at here.
                ASSERT_EQ(Pixel(e->frame, x, y0 + 3), kHalved) << c.name << ": left of line " << k;
            }
        }
        // Band pixels away from any text keep the halved picture.
        EXPECT_EQ(Pixel(e->frame, 0, 158), kHalved) << c.name;
        EXPECT_EQ(Pixel(e->frame, 319, 187), kHalved) << c.name;
    }
}

// For levels 1 to 16 each channel becomes channel * (16 - fade) / 16, rounded down, and the top
// byte is cleared. At level 4, 0x20 gives 32 * 12 / 16 = 24, or 0x18; at level 1, 255 * 15 / 16
// gives 239, or 0xEF. Level 0 and levels above 16 leave the pixel alone, top byte included.
TEST(SceneFade, ScalesEveryChannelOfEveryPixel) {
    struct Case {
        const char* name;
        // Unsigned, so 16 - fade would wrap round to a huge factor for 17 and above; such values
        // must not reach the scaling.
        uint32_t fade;
        uint32_t in, out;
    };
    const Case cases[] = {
        {"8 halves white", 8, 0xFFFFFF, 0x7F7F7F},
        {"8 halves grey", 8, 0x808080, 0x404040},
        {"1 keeps fifteen sixteenths", 1, 0xFF00FF, 0xEF00EF},
        {"4, channels apart", 4, 0x102030, 0x0C1824},
        {"8 clears the top byte", 8, 0xFF808080, 0x404040},
        {"15", 15, 0xFFFFFF, 0x0F0F0F},
        {"16 is black", 16, 0xFFFFFF, 0},
        {"0 leaves the frame alone", 0, 0xFF123456, 0xFF123456},
        {"17 is no level at all", 17, 0x123456, 0x123456},
        {"a huge level neither", 0x80000000u, 0x123456, 0x123456},
    };
    auto e = std::make_unique<Engine>();
    for (const Case& c : cases) {
        for (uint32_t& p : e->frame.pixels) p = c.in;
        e->scene.sceneFade = c.fade;
        ApplySceneFade(*e);
        int32_t wrong = 0;
        for (uint32_t p : e->frame.pixels) wrong += p != c.out;
        EXPECT_EQ(wrong, 0) << c.name;
        // The count above tells only how many pixels are wrong; this prints an actual value, taken
        // from the last pixel, where a loop that stops short would show.
        EXPECT_EQ(e->frame.pixels[kScreenPixels - 1], c.out) << c.name;
    }
}

} // namespace
