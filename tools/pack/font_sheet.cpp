// SPDX-License-Identifier: MIT
// Renders kBitmapFont as a 16x16 sheet of glyph cells. Each 8x8 cell is shaded so that the
// glyph's metrics show: columns 6 and 7, which no glyph may use, are darker than the
// rest. Ink is drawn without the drop shadow, to show the bits themselves.
#include "pack/font_sheet.h"
#include "common/printable.h"
#include "pack/pack_verbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console_text.h"
#include "overlay/font.h"

namespace {

// Draws the glyph sheet in two stages and handles the command line that asks for it. RunFontSheet
// checks its arguments first, so a bad one ends the run before anything is rendered or written.
// RenderFontSheet then draws labels and cells at one pixel per font bit through PutGlyph, and
// enlarges the finished sheet in one pass. Positions are therefore worked out only at 1x.
constexpr int32_t kCellPitch = kGlyphSize + 2; // a one-pixel gutter on each side
constexpr int32_t kGrid = 16;                  // 16 x 16 = 256 codes
// One extra row and column of cells carry the hexadecimal labels.
constexpr int32_t kSheetSide = (kGrid + 1) * kCellPitch;
constexpr int32_t kDefaultScale = 4;
constexpr int32_t kMaxScale = 16;

constexpr uint32_t kBackground = 0x202020;
constexpr uint32_t kCell = 0x484848;
// Between kBackground and kCell in brightness, so the cell's right edge still stands out from the
// gutter.
constexpr uint32_t kForbiddenColumns = 0x303030;
constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kLabel = 0xFFD000;

// Each glyph is kGlyphSize bytes, one per row, with the top bit leftmost. Nothing is clipped: the
// caller keeps the whole square inside the sheet. The last cell starts at 161 and ends at 168,
// within the 170-pixel side.
void PutGlyph(Image& sheet, int32_t x0, int32_t y0, uint32_t code, uint32_t ink, bool shadeCell) {
    const uint8_t* glyph = kBitmapFont + code * kGlyphSize;
    for (int32_t r = 0; r < kGlyphSize; ++r) {
        for (int32_t c = 0; c < kGlyphSize; ++c) {
            uint32_t& pixel = sheet.pixels[(y0 + r) * sheet.width + x0 + c];
            // Ink is tested before shading, so a bit set in column 6 or 7 still shows as ink.
            if (glyph[r] & (0x80u >> c)) {
                pixel = ink;
            } else if (shadeCell) {
                pixel = c >= 6 ? kForbiddenColumns : kCell;
            }
        }
    }
}

} // namespace

Image RenderFontSheet(int32_t scale) {
    Image plain;
    plain.width = kSheetSide;
    plain.height = kSheetSide;
    plain.pixels.assign(static_cast<size_t>(kSheetSide) * kSheetSide, kBackground);
    const char* hex = "0123456789ABCDEF";
    for (int32_t i = 0; i < kGrid; ++i) {
        const int32_t at = (i + 1) * kCellPitch + 1;
        PutGlyph(plain, at, 1, static_cast<unsigned char>(hex[i]), kLabel, false);
        PutGlyph(plain, 1, at, static_cast<unsigned char>(hex[i]), kLabel, false);
    }
    for (uint32_t code = 0; code < kGrid * kGrid; ++code) {
        // Cell 0 of each axis belongs to the labels, hence the + 1. Code 0x41 is column 1, row 4,
        // so its glyph starts at x 21, y 51.
        const int32_t x = (static_cast<int32_t>(code % kGrid) + 1) * kCellPitch + 1;
        const int32_t y = (static_cast<int32_t>(code / kGrid) + 1) * kCellPitch + 1;
        PutGlyph(plain, x, y, code, kInk, true);
    }
    if (scale == 1) return plain;
    Image scaled;
    scaled.width = kSheetSide * scale;
    scaled.height = kSheetSide * scale;
    scaled.pixels.resize(static_cast<size_t>(scaled.width) * scaled.height);
    for (int32_t y = 0; y < scaled.height; ++y) {
        for (int32_t x = 0; x < scaled.width; ++x) {
            // Integer division repeats each pixel scale times both ways: at scale 4, x 44 to 47
            // all read column 11.
            scaled.pixels[y * scaled.width + x] =
                plain.pixels[(y / scale) * kSheetSide + x / scale];
        }
    }
    return scaled;
}

int RunFontSheet(int argc, char** argv) {
    const char* out = nullptr;
    int32_t scale = kDefaultScale;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0) {
            if (i + 1 >= argc) {
                ToolPrint(stderr, "taruk-pack font-sheet: --scale needs a value\n");
                return 1;
            }
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Rejects an empty value, trailing characters as in "4x", and numbers out of range.
            // The test is made on the long, before narrowing; strtol clamps an overflowing number,
            // which then fails the range too.
            if (end == argv[i] || *end != '\0' || value < 1 || value > kMaxScale) {
                ToolPrint(stderr, "taruk-pack font-sheet: --scale must be 1..%d, not '%s'\n",
                          kMaxScale, Printable(argv[i]).c_str());
                return 1;
            }
            scale = static_cast<int32_t>(value);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // A lone "-" does not come here; it is taken as the output name.
            ToolPrint(stderr,
                      "taruk-pack font-sheet: unknown option '%s'\n"
                      "usage: taruk-pack font-sheet OUT.bmp [--scale N]\n",
                      PrintableWord(argv[i]).c_str());
            return kExitUnknownOption;
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            ToolPrint(stderr, "taruk-pack font-sheet: more than one output file given\n");
            return 1;
        }
    }
    if (out == nullptr) {
        ToolPrint(stderr, "taruk-pack font-sheet: no output file given\n");
        return 1;
    }
    std::string error;
    if (!WriteImage(out, RenderFontSheet(scale), error)) {
        ToolPrint(stderr, "taruk-pack font-sheet: %s\n", Printable(error).c_str());
        return 1;
    }
    return 0;
}
