// SPDX-License-Identifier: MIT
// What a running scene puts on top of the 3D view (black letterbox bars, the skip
// hint, the caption on a darkened band in up to three centred lines) and the scene
// fade over the finished frame. The pixel primitives and the font are the overlay's.
#include "scene/scene_overlay.h"

#include "engine/engine.h"
#include "engine/fixed.h"
#include "overlay/draw.h"
#include "overlay/fade.h"
#include "overlay/font.h"

namespace {

constexpr int32_t kBarHeight = 52;                            // rows 0..51 and 188..239
constexpr int32_t kBottomBarTop = kScreenHeight - kBarHeight; // 188
constexpr uint32_t kBarColour = 0x000000;

constexpr char kSkipHint[] = "[Tab] Skip";
// Ten glyphs ending one cell short of the right edge: 320 - 8 - 80.
constexpr int32_t kSkipHintX = kScreenWidth - kGlyphSize - kGlyphSize * 10;
constexpr int32_t kSkipHintY = 10;
constexpr uint32_t kSkipHintColour = 0x808080;

// The band sits just above the bottom bar and holds the three caption lines, each
// 10 rows apart starting two rows into the band.
constexpr int32_t kBandTop = 158;
constexpr int32_t kBandBottom = kBottomBarTop - 1; // 187
constexpr int32_t kCaptionTop = kBandTop + 2;      // 160
constexpr int32_t kCaptionLineStep = 10;
constexpr uint32_t kCaptionColour = 0xFFFFFF;

static_assert(sizeof(kSkipHint) - 1 == 10);

} // namespace

uint32_t LayoutCaption(const char* text, char lines[kCaptionLines][kCaptionLineBytes],
                       uint32_t lengths[kCaptionLines]) {
    uint32_t drawn = 0;
    for (uint32_t k = 0; k < kCaptionLines; ++k) {
        uint32_t n = 0;
        while (n < kCaptionLineChars && *text != '\0') {
            const char c = *text++;
            if (c == '\n') break;
            lines[k][n++] = c;
        }
        lines[k][n] = '\0';
        lengths[k] = n;
        drawn = k + 1;
        if (*text == '\0') break;
    }
    return drawn;
}

void DrawSceneOverlay(Engine& e) {
    Framebuffer& fb = e.frame;
    FillRect(fb, 0, 0, kScreenWidth, kBarHeight, kBarColour);
    FillRect(fb, 0, kBottomBarTop, kScreenWidth, kBarHeight, kBarColour);
    DrawText(fb, kSkipHintX, kSkipHintY, kSkipHint, kSkipHintColour);

    const Level& level = e.world.level;
    const uint32_t slot = static_cast<uint32_t>(e.scene.captionIndex);
    // The table's capacity bounds the count as well, whoever wrote it.
    if (slot >= level.messageCount || slot >= static_cast<uint32_t>(kMaxMessages)) return;

    for (int32_t row = kBandTop; row <= kBandBottom; ++row) {
        uint32_t* p = fb.pixels + row * kScreenWidth;
        for (int32_t x = 0; x < kScreenWidth; ++x) p[x] = fx::HalvePixel(p[x]);
    }

    char captionLine[kCaptionLines][kCaptionLineBytes];
    uint32_t lengths[kCaptionLines];
    const uint32_t count = LayoutCaption(level.messages[slot].text, captionLine, lengths);
    for (uint32_t k = 0; k < count; ++k) {
        const int32_t n = static_cast<int32_t>(lengths[k]);
        DrawText(fb, kCentreColumn - n * (kGlyphSize / 2),
                 kCaptionTop + kCaptionLineStep * static_cast<int32_t>(k), captionLine[k],
                 kCaptionColour);
    }
}

void ApplySceneFade(Engine& e) {
    const uint32_t fade = e.scene.sceneFade;
    if (fade == 0 || fade > static_cast<uint32_t>(kFadeBlack)) return;
    DarkenFrame(e.frame, fade);
}
