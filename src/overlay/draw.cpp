// SPDX-License-Identifier: MIT
// The pixel primitives of the overlay: a clipped pixel, filled and outlined rectangles,
// and text in the built-in font with its one-pixel drop shadow. Everything outside the
// framebuffer is dropped; nothing here can fail.
#include "overlay/draw.h"

#include <algorithm>
#include <bit>

#include "overlay/font.h"
#include "render/frame.h"

namespace {

constexpr uint32_t kShadow = 0x000000; // the drop shadow is always black
// 10 digits of 4294967295 and a terminator, rounded up.
constexpr int32_t kNumberBuffer = 16;

} // namespace

void PutPixel(Framebuffer& fb, int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    fb.pixels[y * kScreenWidth + x] = colour;
}

void FillRect(Framebuffer& fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    // The far edges in 64 bits: x + w may exceed the 32-bit range.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, kScreenWidth);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, kScreenHeight);
    for (int64_t row = top; row < bottom; ++row) {
        uint32_t* line = fb.pixels + row * kScreenWidth;
        for (int64_t column = left; column < right; ++column) line[column] = colour;
    }
}

void FrameRect(Framebuffer& fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    // A rectangle without area has no outline.
    if (w <= 0 || h <= 0) return;
    // The far edges in 64 bits: they may lie beyond the 32-bit range, and then off screen.
    const int64_t right = static_cast<int64_t>(x) + w - 1;
    const int64_t bottom = static_cast<int64_t>(y) + h - 1;
    const bool rightVisible = right < kScreenWidth;
    const bool bottomVisible = bottom < kScreenHeight;
    // Only the on-screen stretch of each edge is visited, so a huge rectangle costs no
    // more than one that fits; PutPixel clips the edges that lie off screen.
    const int32_t firstColumn = std::max(x, 0);
    const int32_t lastColumn = static_cast<int32_t>(std::min<int64_t>(right, kScreenWidth - 1));
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        PutPixel(fb, column, y, colour);
        if (bottomVisible) PutPixel(fb, column, static_cast<int32_t>(bottom), colour);
    }
    const int32_t firstRow = std::max(y, 0);
    const int32_t lastRow = static_cast<int32_t>(std::min<int64_t>(bottom, kScreenHeight - 1));
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        PutPixel(fb, x, row, colour);
        if (rightVisible) PutPixel(fb, static_cast<int32_t>(right), row, colour);
    }
}

void DrawGlyph(Framebuffer& fb, int32_t x, int32_t y, uint32_t code, uint32_t colour) {
    const uint8_t* glyph = kBitmapFont + (code & 0xFFu) * kGlyphSize;
    // A glyph whose cell and shadow (one pixel right and down) lie on screen is drawn
    // without clipping, one set bit at a time. The pixels end the same as in the walk
    // below: a shadow lands one row down, so a row's shadows can only be covered by
    // later rows' ink, never cover ink already drawn; writing a row's shadows and then
    // its ink, row by row, leaves every pixel with the value that walk leaves.
    if (x >= 0 && x + kGlyphSize < kScreenWidth && y >= 0 && y + kGlyphSize < kScreenHeight) {
        uint32_t* line = fb.pixels + y * kScreenWidth + x;
        for (int32_t r = 0; r < kGlyphSize; ++r, line += kScreenWidth) {
            const uint32_t bits = glyph[r];
            if (bits == 0) continue;
            uint32_t* shadow = line + kScreenWidth + 1;
            for (uint32_t rest = bits; rest != 0; rest &= rest - 1) {
                shadow[7 - std::countr_zero(rest)] = kShadow; // bit 7 is column 0
            }
            for (uint32_t rest = bits; rest != 0; rest &= rest - 1) {
                line[7 - std::countr_zero(rest)] = colour;
            }
        }
        return;
    }
    // Each shadow pixel goes down before its ink pixel, one row below it; the ink of the
    // next row then covers it, so the glyph's own shadow never hides its ink.
    for (int32_t r = 0; r < kGlyphSize; ++r) {
        const uint32_t bits = glyph[r];
        if (bits == 0) continue;
        for (int32_t c = 0; c < kGlyphSize; ++c) {
            if ((bits & (0x80u >> c)) == 0) continue;
            PutPixel(fb, x + c + 1, y + r + 1, kShadow);
            PutPixel(fb, x + c, y + r, colour);
        }
    }
}

void DrawText(Framebuffer& fb, int32_t x, int32_t y, const char* text, uint32_t colour) {
    for (const char* p = text; *p != '\0'; ++p) {
        DrawGlyph(fb, x, y, static_cast<unsigned char>(*p), colour);
        x += kGlyphSize;
    }
}

void DrawNumber(Framebuffer& fb, int32_t x, int32_t y, uint32_t value, uint32_t colour) {
    char digits[kNumberBuffer];
    int32_t start = kNumberBuffer - 1;
    digits[start] = '\0';
    do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    DrawText(fb, x, y, digits + start, colour);
}
