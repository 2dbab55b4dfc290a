// SPDX-License-Identifier: MIT
// The pixel primitives: clipping at every screen edge, the rectangle edges, the glyph's
// drop shadow and the decimal numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "overlay/draw.h"
#include "overlay/font.h"
#include "render/frame.h"

namespace {

// Compares what each drawing primitive leaves in a 320 by 240 framebuffer with a picture computed
// separately in the test. A test starts from a canvas filled with the background colour, draws in
// the ink colour, checks the pixels it expects, and often also counts how many pixels changed, so
// that a stray write elsewhere shows up. Background, ink and the black of the shadow must stay
// three different colours, or a wrongly drawn pixel could pass for a right one. Text is checked
// against single glyphs and numbers against text, so those tests lean on the glyph tests.
constexpr uint32_t kBackground = 0x123456;
constexpr uint32_t kInk = 0xABCDEF;

struct Canvas {
    // The pixels alone take 320 * 240 * 4 = 307,200 bytes, and some tests hold several canvases at
    // once, so each framebuffer lives on the heap.
    std::unique_ptr<Framebuffer> fb = std::make_unique<Framebuffer>();
    Canvas() { Fill(kBackground); }
    void Fill(uint32_t colour) {
        for (uint32_t& p : fb->pixels) p = colour;
    }
    // No bounds check: x and y must already lie on the screen. An x of 320 would silently read the
    // first pixel of the next row.
    uint32_t At(int32_t x, int32_t y) const { return fb->pixels[y * kScreenWidth + x]; }
    // Number of pixels that differ from the background.
    int32_t Changed() const {
        // A pixel drawn in the background colour is not counted, and one drawn twice counts once.
        int32_t n = 0;
        for (uint32_t p : fb->pixels) n += p != kBackground;
        return n;
    }
};

// The picture a glyph must leave: ink where its bits are set; black one pixel right and
// down of each ink pixel unless ink lies there; the background elsewhere.
uint32_t ExpectedGlyphPixel(uint32_t code, int32_t c, int32_t r) {
    // The range check comes first because callers ask about column or row -1 and 8. Without it,
    // row 8 would read the first row of the next glyph in the table. The highest bit of a row byte
    // is its leftmost column, so column 2 tests 0x80 >> 2 = 0x20.
    const auto ink = [code](int32_t cc, int32_t rr) {
        return cc >= 0 && cc < 8 && rr >= 0 && rr < 8 &&
               (kBitmapFont[code * 8 + rr] & (0x80u >> cc)) != 0;
    };
    // Ink is tested before shadow, so a pixel that qualifies as both is expected to be ink.
    if (ink(c, r)) return kInk;
    if (ink(c - 1, r - 1)) return 0x000000;
    return kBackground;
}

// Checks the whole screen against a glyph drawn with its cell at (x, y).
void ExpectGlyphAt(const Canvas& canvas, uint32_t code, int32_t x, int32_t y, const char* what) {
    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // step.
    for (int32_t py = 0; py < kScreenHeight; ++py) {
        for (int32_t px = 0; px < kScreenWidth; ++px) {
            const int32_t c = px - x, r = py - y;
            // The picture is 9 by 9, not 8 by 8: ink in column 7 or row 7 throws its shadow into
            // column 8 or row 8.
            const uint32_t expected = (c >= 0 && c <= 8 && r >= 0 && r <= 8)
                                          ? ExpectedGlyphPixel(code, c, r)
                                          : kBackground;
            ASSERT_EQ(canvas.At(px, py), expected) << what << " at (" << px << ", " << py << ")";
        }
    }
}

} // namespace

TEST(PutPixel, ClipsAtEveryEdge) {
    Canvas canvas;
    // Checking only the final index would let some of these through: (320, 0) gives index 320,
    // which is pixel (0, 1), and (-1, 5) gives 1599, which is pixel (319, 4). The extreme values
    // would overflow a 32-bit index computation if it ran before the range check.
    const struct {
        int32_t x, y;
    } outside[] = {{320, 0}, {0, 240}, {-1, 5}, {5, -1}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& p : outside) PutPixel(*canvas.fb, p.x, p.y, kInk);
    EXPECT_EQ(canvas.Changed(), 0) << "pixels set outside the screen";
    PutPixel(*canvas.fb, 319, 239, kInk);
    PutPixel(*canvas.fb, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(canvas.fb->pixels[kScreenPixels - 1], kInk) << "last pixel";
    EXPECT_EQ(canvas.fb->pixels[0], 0xFFFFFFFFu) << "the colour is stored unchanged";
    EXPECT_EQ(canvas.Changed(), 2);
}

TEST(FillRect, DrawsTheIntersectionWithTheScreen) {
    // Two cases probe the arithmetic. 300 + INT32_MAX does not fit in 32 bits, yet the fill must
    // still reach column 319. INT32_MIN + INT32_MAX is -1, an exclusive end, so the last column
    // covered is -2 and nothing is visible.
    const struct {
        const char* name;
        int32_t x, y, w, h;
        int32_t left, top, right, bottom; // expected, inclusive; right < left: nothing
    } cases[] = {
        {"inside", 10, 20, 3, 2, 10, 20, 12, 21},
        {"over the top-left corner", -5, -5, 10, 10, 0, 0, 4, 4},
        {"over the bottom-right corner", 315, 235, 10, 10, 315, 235, 319, 239},
        {"whole screen and more", -100, -100, 1000, 1000, 0, 0, 319, 239},
        {"far edge beyond 32 bits", 300, 230, INT32_MAX, INT32_MAX, 300, 230, 319, 239},
        {"far left, reaching in", INT32_MIN, 0, INT32_MAX, 1, 0, 0, -2, -1},
        {"zero width", 10, 10, 0, 5, 0, 0, -1, -1},
        {"zero height", 10, 10, 5, 0, 0, 0, -1, -1},
        {"negative width", 10, 10, -5, 5, 0, 0, -1, -1},
        {"negative height", 10, 10, 5, INT32_MIN, 0, 0, -1, -1},
        {"right of the screen", 320, 0, 10, 10, 0, 0, -1, -1},
        {"below the screen", 0, 240, 10, 10, 0, 0, -1, -1},
        {"left of the screen", -10, 0, 10, 10, 0, 0, -1, -1},
    };
    for (const auto& t : cases) {
        Canvas canvas;
        FillRect(*canvas.fb, t.x, t.y, t.w, t.h, kInk);
        int32_t expectedCount = 0;
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const bool in = x >= t.left && x <= t.right && y >= t.top && y <= t.bottom;
                expectedCount += in;
                if (in) {
                    ASSERT_EQ(canvas.At(x, y), kInk) << t.name << " at " << x << "," << y;
                }
            }
        }
        // The loop checks colours only inside the expected area; equal counts then prove that
        // nothing outside it was touched.
        EXPECT_EQ(canvas.Changed(), expectedCount) << t.name;
    }
}

TEST(FrameRect, DrawsFourEdgesAndNothingInside) {
    const struct {
        const char* name;
        int32_t x, y, w, h;
    } cases[] = {
        {"the minimap frame", 250, 10, 66, 66},
        {"one pixel wide", 5, 5, 1, 4},
        {"one pixel high", 5, 5, 4, 1},
        {"a single pixel", 7, 7, 1, 1},
        {"clipped at the top left", -3, -2, 10, 6},
        {"clipped at the bottom right", 300, 230, 40, 40},
        {"edges beyond 32 bits", 310, 235, INT32_MAX, INT32_MAX},
    };
    for (const auto& t : cases) {
        Canvas canvas;
        FrameRect(*canvas.fb, t.x, t.y, t.w, t.h, kInk);
        // Worked out in 64 bits, since 310 + INT32_MAX - 1 = 2147483956 is beyond the 32-bit
        // range. With both far edges off the screen, that case shows just its left column and top
        // row: 5 + 10 - 1 = 14 pixels.
        const int64_t right = int64_t{t.x} + t.w - 1, bottom = int64_t{t.y} + t.h - 1;
        int32_t expectedCount = 0;
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= t.x && x <= right && y >= t.y && y <= bottom;
                // Edges are compared at their unclipped positions, so clipping must not draw a new
                // edge along the screen border. At (-3, -2) with size 10 by 6, only the right edge
                // at column 6 and the bottom edge at row 3 are visible.
                const bool edge = inside && (x == t.x || x == right || y == t.y || y == bottom);
                expectedCount += edge;
                ASSERT_EQ(canvas.At(x, y), edge ? kInk : kBackground)
                    << t.name << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(canvas.Changed(), expectedCount) << t.name;
    }
    {
        Canvas canvas;
        FrameRect(*canvas.fb, 250, 10, 66, 66, kInk);
        // The top and bottom rows hold 66 pixels each; the side columns add 64 each because the
        // corners are already counted, 260 in all.
        EXPECT_EQ(canvas.Changed(), 2 * 66 + 2 * 64) << "the minimap frame's pixel count";
    }
    Canvas canvas;
    FrameRect(*canvas.fb, 10, 10, 0, 5, kInk);
    FrameRect(*canvas.fb, 10, 10, 5, 0, kInk);
    FrameRect(*canvas.fb, 10, 10, -5, 5, kInk);
    EXPECT_EQ(canvas.Changed(), 0) << "a rectangle without area has no outline";
}

TEST(DrawGlyph, ShadowLiesUnderTheInkNeverOverIt) {
    // 0x08 is a solid block with a hole: drawing all the ink and then all the shadow would
    // blacken most of it. 'A' and 'g' add a shadow that falls into the cell's own gaps and row 8.
    const uint32_t codes[] = {0x08, 'A', 'g', 0xC4, 0x0A};
    for (uint32_t code : codes) {
        Canvas canvas;
        DrawGlyph(*canvas.fb, 100, 50, code, kInk);
        ExpectGlyphAt(canvas, code, 100, 50, ("glyph " + std::to_string(code)).c_str());
    }
    Canvas canvas;
    // 0x141 must draw the same glyph as 0x41, rather than index past the 256 glyphs of the font.
    DrawGlyph(*canvas.fb, 100, 50, 0x100 + 'A', kInk);
    ExpectGlyphAt(canvas, 'A', 100, 50, "only the code's low 8 bits count");
}

TEST(DrawGlyph, EveryGlyphLeavesItsPictureOnScreenAndAtTheEdges) {
    // Inside the screen, at the last cells whose shadow still fits, and one pixel past
    // them, where the shadow's column or row is dropped.
    const struct {
        // From (311, 231) the shadow ends exactly at (319, 239). From x = 312 its column 8 would
        // be 320, and from y = 232 its row 8 would be 240.
        int32_t x, y;
    } places[] = {{100, 50}, {311, 231}, {312, 100}, {40, 232}, {0, 0}};
    for (uint32_t code = 0; code < 256; ++code) {
        for (const auto& at : places) {
            Canvas canvas;
            DrawGlyph(*canvas.fb, at.x, at.y, code, kInk);
            int32_t expectedChanged = 0;
            for (int32_t r = 0; r <= 8; ++r) {
                for (int32_t c = 0; c <= 8; ++c) {
                    const int32_t px = at.x + c, py = at.y + r;
                    // Only the far edges are tested because no place in the table has a negative
                    // coordinate.
                    if (px >= kScreenWidth || py >= kScreenHeight) continue;
                    const uint32_t expected = ExpectedGlyphPixel(code, c, r);
                    expectedChanged += expected != kBackground;
                    ASSERT_EQ(canvas.At(px, py), expected)
                        << "glyph " << code << " at (" << at.x << ", " << at.y << "), pixel (" << c
                        << ", " << r << ")";
                }
            }
            // Just the 81 pixels of the picture are compared one by one; the count covers the rest
            // of the screen without scanning it for every glyph and place.
            ASSERT_EQ(canvas.Changed(), expectedChanged)
                << "glyph " << code << " at (" << at.x << ", " << at.y << ") outside its cell";
        }
    }
}

TEST(DrawGlyph, EmptyGlyphsDrawNothing) {
    for (uint32_t code : {0x00u, 0x20u, 0xA0u}) {
        Canvas canvas;
        DrawGlyph(*canvas.fb, 10, 10, code, kInk);
        EXPECT_EQ(canvas.Changed(), 0) << "code " << code;
    }
}

TEST(DrawGlyph, ClipsAtTheScreenEdges) {
    const struct {
        const char* name;
        uint32_t code;
        int32_t x, y;
    } cases[] = {
        // Ink and shadow only in columns 317..319; nothing wraps to the next row.
        {"A at the right edge", 'A', 316, 0},
        // The descender's ink lands on row 239; its shadow row, 240, is dropped.
        {"g at the bottom edge", 'g', 20, 232},
        {"a block over the top-left corner", 0x08, -3, -4},
        {"a block over the bottom-right corner", 0x08, 317, 236},
    };
    for (const auto& t : cases) {
        Canvas canvas;
        DrawGlyph(*canvas.fb, t.x, t.y, t.code, kInk);
        ExpectGlyphAt(canvas, t.code, t.x, t.y, t.name);
    }
    // These two pixels are fixed by hand instead of being derived from the font table, so they
    // also catch a mistake that the table and the expected picture would share. They are column 2,
    // row 0 of 'A' and column 2, row 7 of 'g'.
    Canvas canvas;
    DrawGlyph(*canvas.fb, 316, 0, 'A', kInk);
    EXPECT_EQ(canvas.At(318, 0), kInk) << "A's top row at the right edge";
    DrawGlyph(*canvas.fb, 20, 232, 'g', kInk);
    EXPECT_EQ(canvas.At(22, 239), kInk) << "g's descender on the last row";
}

TEST(DrawText, DrawsGlyphsEightColumnsApart) {
    // The last byte, 0x0A, is drawn as a glyph like the others and does not start a new line.
    const char* text = "W\xC4g?\x80\x0A";
    Canvas expected;
    int32_t x = 40;
    // Left to right order matters: a shadow in column 8 falls on column 0 of the next cell, where
    // the next glyph's ink must be able to cover it.
    for (const char* p = text; *p != '\0'; ++p, x += 8) {
        DrawGlyph(*expected.fb, x, 30, static_cast<unsigned char>(*p), kInk);
    }
    Canvas canvas;
    DrawText(*canvas.fb, 40, 30, text, kInk);
    EXPECT_EQ(std::memcmp(canvas.fb->pixels, expected.fb->pixels, sizeof canvas.fb->pixels), 0)
        << "text equals its glyphs set 8 columns apart, bytes taken unsigned";
    // The string of 6 bytes keeps to the 48 columns from x (shadows included).
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        for (int32_t px = 0; px < kScreenWidth; ++px) {
            // The cells span columns 40 to 87. This bound holds only while the last glyph has no
            // ink in its column 7, whose shadow would fall on column 88.
            if (px < 40 || px >= 40 + 48) {
                ASSERT_EQ(canvas.At(px, y), kBackground) << px << "," << y;
            }
        }
    }
    // A byte without a letter shows the question mark.
    Canvas placeholder, question;
    DrawText(*placeholder.fb, 0, 0, "\x80", kInk);
    DrawText(*question.fb, 0, 0, "?", kInk);
    EXPECT_EQ(std::memcmp(placeholder.fb->pixels, question.fb->pixels, sizeof question.fb->pixels),
              0)
        << "0x80 is drawn as ?";
    Canvas empty;
    DrawText(*empty.fb, 10, 10, "", kInk);
    EXPECT_EQ(empty.Changed(), 0) << "the empty string";
    Canvas clipped;
    // The glyphs start at 300, 308, 316 and so on, so the third straddles the edge. Its column 4
    // would be screen column 320, which without clipping lands on (0, 1), the pixel checked below.
    DrawText(*clipped.fb, 300, 0, "MMMMMMMM", kInk);
    EXPECT_EQ(clipped.At(0, 1), kBackground) << "text past the right edge does not wrap";
}

TEST(DrawNumber, DecimalWithoutSignOrPadding) {
    // The largest value would come out as -1 if it were handled as a signed number.
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {60, "60"}, {1000, "1000"}, {4294967295u, "4294967295"}};
    for (const auto& t : cases) {
        Canvas canvas, expected;
        DrawNumber(*canvas.fb, 5, 100, t.value, kInk);
        DrawText(*expected.fb, 5, 100, t.text, kInk);
        EXPECT_EQ(std::memcmp(canvas.fb->pixels, expected.fb->pixels, sizeof canvas.fb->pixels), 0)
            << "DrawNumber(" << t.value << ") draws " << t.text;
    }
    // The ten digits of the largest value span 80 columns: the last digit's ink ends at
    // column 5 + 72 + 5 and nothing lies beyond its cell.
    Canvas canvas;
    DrawNumber(*canvas.fb, 5, 100, 4294967295u, kInk);
    bool lastCellInked = false;
    for (int32_t y = 100; y < 108; ++y) {
        // The tenth digit starts at 5 + 9 * 8 = 77, so its cell covers columns 77 to 84.
        for (int32_t x = 77; x < 85; ++x) lastCellInked |= canvas.At(x, y) == kInk;
        for (int32_t x = 85; x < kScreenWidth; ++x) ASSERT_EQ(canvas.At(x, y), kBackground);
    }
    EXPECT_TRUE(lastCellInked) << "the tenth digit";
}
