// SPDX-License-Identifier: MIT
// The HUD drawn over the 3D view in normal play (banner, frame counter, help bar, the
// prompt for the facing tile, the failed-level-change message) and the minimap.
#include "overlay/hud.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "overlay/draw.h"
#include "overlay/font.h"

namespace {

constexpr uint32_t kBannerColour = 0xFFFF00;
constexpr uint32_t kFpsColour = 0x00FFFF;
constexpr uint32_t kHelpBarColour = 0x101010;
constexpr uint32_t kHelpMoveColour = 0xFFFFFF;
constexpr uint32_t kHelpKeysColour = 0x00FF00;
constexpr uint32_t kDoorPromptColour = 0xFFFF00;
constexpr uint32_t kPortalPromptColour = 0x00FFFF;
constexpr uint32_t kLoadErrorColour = 0xFF0000;

// The counter's first digit takes the cell of the label's trailing blank: 10 + 4 * 8.
constexpr int32_t kFpsLabelX = 10;
constexpr int32_t kFpsNumberX = kFpsLabelX + 4 * kGlyphSize;

// The minimap panel: 2x2 pixels per tile inside a one-pixel frame, 2 + 32 * 2 = 66 wide.
constexpr int32_t kPanelX = 250;
constexpr int32_t kPanelY = 10;
constexpr int32_t kTilePixels = 2;
constexpr int32_t kPanelSize = kMapSize * kTilePixels + 2;
constexpr int32_t kMapX = kPanelX + 1;
constexpr int32_t kMapY = kPanelY + 1;
constexpr uint32_t kPanelColour = 0x101010;
constexpr uint32_t kPanelFrameColour = 0xFFD000;
constexpr uint32_t kOpenDoorColour = 0x00FF00;
constexpr uint32_t kClosedDoorColour = 0xE0A000;
constexpr uint32_t kWallColour = 0x808080;
constexpr uint32_t kMarkerColour = 0xFFFF00;
constexpr uint32_t kHeadingColour = 0xFF0000;
// A minimap pixel is half a tile: 32 world units.
constexpr int32_t kWorldToMapShift = kWorldToTileShift - 1;
// The heading pixel lies this many pixels from the marker, along the view direction.
constexpr int32_t kHeadingLength = 6;

constexpr uint32_t TileColour(uint32_t code) {
    switch (code) {
    case TileDoorOpen: return kOpenDoorColour;
    case TileDoorClosed: return kClosedDoorColour;
    default: return kWallColour;
    }
}

// The colour of a tile's square on the map by tile code: an empty tile shows the panel.
struct MinimapColours {
    uint32_t byCode[256];
    constexpr MinimapColours() : byCode() {
        for (uint32_t code = 0; code < 256; ++code) {
            byCode[code] = code == TileEmpty ? kPanelColour : TileColour(code);
        }
    }
};
constexpr MinimapColours kMinimapColours;

// The map inside the panel's frame, row by row: each tile's square in its colour, an
// empty tile's in the panel's. These squares cover the whole inside of the panel, so
// the panel needs no fill of its own beneath them.
void DrawMinimapTiles(Framebuffer& fb, const Level& level) {
    static_assert(kTilePixels == 2, "a square is a pixel pair on two rows");
    static_assert(kMapX + kMapSize * kTilePixels <= kScreenWidth &&
                  kMapY + kMapSize * kTilePixels <= kScreenHeight);
    static_assert(kPanelSize == kMapSize * kTilePixels + 2, "the frame is the panel's edge");
    for (int32_t r = 0; r < kMapSize; ++r) {
        const uint8_t* tiles = level.tiles + r * kMapSize;
        uint32_t* top = fb.pixels + (kMapY + kTilePixels * r) * kScreenWidth + kMapX;
        uint32_t* bottom = top + kScreenWidth;
        for (int32_t c = 0; c < kMapSize; ++c) {
            const uint32_t colour = kMinimapColours.byCode[tiles[c]];
            top[2 * c] = colour;
            top[2 * c + 1] = colour;
            bottom[2 * c] = colour;
            bottom[2 * c + 1] = colour;
        }
    }
}

// The bar covers every pixel of its rows and both lines, shadows included, stay inside
// it (rows 218..237), so its pixels depend on nothing drawn before: the first frame
// draws it and keeps the rows, later frames copy them.
void DrawHelpBar(Engine& e) {
    uint32_t* rows = e.frame.pixels + kHelpBarTop * kScreenWidth;
    OverlayScratch& o = e.overlay;
    if (o.helpBarDrawn) {
        // Row by row: a copy of one row's fixed size is inlined as a few wide moves.
        for (int32_t y = 0; y < kHelpBarHeight; ++y) {
            std::memcpy(rows + y * kScreenWidth, o.helpBar + y * kScreenWidth,
                        kScreenWidth * sizeof(uint32_t));
        }
        return;
    }
    Framebuffer& fb = e.frame;
    FillRect(fb, 0, kHelpBarTop, kScreenWidth, kHelpBarHeight, kHelpBarColour);
    DrawText(fb, 10, 218, "WASD: Move / Strafe | Shift: Run", kHelpMoveColour);
    DrawText(fb, 10, 228, "E:Use C:Scene M:Map F12:Shot Esc:Exit", kHelpKeysColour);
    std::memcpy(o.helpBar, rows, sizeof o.helpBar);
    o.helpBarDrawn = true;
}

} // namespace

void DrawHud(Engine& e, FacingPromptKind prompt) {
    Framebuffer& fb = e.frame;
    DrawText(fb, 10, 10, "TARUK ENGINE 3D (x86 MASM)", kBannerColour);
    DrawText(fb, kFpsLabelX, 24, "FPS: ", kFpsColour);
    DrawNumber(fb, kFpsNumberX, 24, e.shell.fps, kFpsColour);
    DrawHelpBar(e);
    if (prompt == FacingPromptKind::Door) {
        DrawText(fb, 128, 150, "[E] - Door", kDoorPromptColour);
    } else if (prompt == FacingPromptKind::Portal) {
        DrawText(fb, 110, 150, "[E] - Enter Portal", kPortalPromptColour);
    }
    if (e.world.loadErrorFrames != 0) {
        // 29 glyphs centred: (320 - 29 * 8) / 2 = 44.
        DrawText(fb, 44, 164, "Cannot load destination level", kLoadErrorColour);
    }
    DrawMinimap(e);
}

void DrawMinimap(Engine& e) {
    if (!e.input.minimapVisible) return;
    Framebuffer& fb = e.frame;
    FrameRect(fb, kPanelX, kPanelY, kPanelSize, kPanelSize, kPanelFrameColour);
    DrawMinimapTiles(fb, e.world.level);
    // The marker and the heading pixel are not confined to the panel; only the screen
    // edges clip them.
    const Camera& camera = e.world.camera;
    const int32_t mx = fx::Add(fx::Sar(camera.x, kWorldToMapShift), kMapX);
    const int32_t my = fx::Add(fx::Sar(camera.y, kWorldToMapShift), kMapY);
    FillRect(fb, mx, my, kTilePixels, kTilePixels, kMarkerColour);
    const int32_t a = fx::WrapAngle(camera.angle);
    const int32_t dx = fx::Sar(fx::Mul(e.tables.cosineTable[a], kHeadingLength), 16);
    const int32_t dy = fx::Sar(fx::Mul(e.tables.sineTable[a], kHeadingLength), 16);
    PutPixel(fb, fx::Add(mx, dx), fx::Add(my, dy), kHeadingColour);
}
