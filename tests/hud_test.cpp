// SPDX-License-Identifier: MIT
// The HUD and the minimap, drawn with the real font: the lines at their places and in
// their colours, the scene overlay replacing everything in the frame's overlay step,
// and the minimap's panel, tile colours, camera marker and heading pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "game/level_change.h"
#include "overlay/draw.h"
#include "overlay/hud.h"
#include "scene/scene_overlay.h"
#include "shell/shell.h"

namespace {

constexpr uint32_t kBackground = 0x345678;
constexpr uint32_t kPanel = 0x101010;
constexpr uint32_t kFrame = 0xFFD000;

// The angle-table entries the poses below use, with their exact values: BuildAngleTables
// gives these, and filling them here keeps the tests apart from it.
void FillAngles(AngleTables& t) {
    // A full turn is 512 steps, so 64 is 45 degrees, and values are scaled by 65536: 0.7071 *
    // 65536 rounds to 46341. A new pose at another angle needs its entry added here.
    const struct {
        int32_t angle, sine, cosine;
    } entries[] = {{0, 0, 65536},    {64, 46341, 46341}, {128, 65536, 0},      {192, 46341, -46341},
                   {256, 0, -65536}, {384, -65536, 0},   {320, -46341, -46341}};
    for (const auto& e : entries) {
        t.sineTable[e.angle] = e.sine;
        t.cosineTable[e.angle] = e.cosine;
    }
}

std::unique_ptr<Engine> MakeEngine() {
    auto e = std::make_unique<Engine>();
    FillAngles(e->tables);
    // The whole frame gets one colour that the HUD and the minimap do not use, so a pixel that
    // still holds it was not drawn.
    for (uint32_t& p : e->frame.pixels) p = kBackground;
    return e;
}

uint32_t At(const Engine& e, int32_t x, int32_t y) {
    // There is no bounds check: x = 320 on row 14 gives index 4800, which is pixel (0, 15).
    // Callers must keep x and y on the screen.
    return e.frame.pixels[y * kScreenWidth + x];
}

bool SameFrame(const Framebuffer& a, const Framebuffer& b) {
    return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0;
}

bool InPanel(int32_t x, int32_t y) {
    // The panel is 66 pixels each way: 32 tiles of 2 pixels plus one frame pixel on either side.
    return x >= 250 && x <= 315 && y >= 10 && y <= 75;
}

// The text lines of the HUD, drawn on their own onto the background.
void DrawExpectedLines(Framebuffer& fb, uint32_t fps) {
    DrawText(fb, 10, 10, "TARUK ENGINE 3D (x86 MASM)", 0xFFFF00);
    DrawText(fb, 10, 24, "FPS: ", 0x00FFFF);
    // The number starts right after the colon, where the string's trailing space stands.
    DrawNumber(fb, 42, 24, fps, 0x00FFFF);
    // The bar covers rows 215 to 239 and has to be filled before the two help lines, which lie
    // inside it and would otherwise be painted over.
    FillRect(fb, 0, 215, 320, 25, 0x101010);
    DrawText(fb, 10, 218, "WASD: Move / Strafe | Shift: Run", 0xFFFFFF);
    DrawText(fb, 10, 228, "E:Use C:Scene M:Map F12:Shot Esc:Exit", 0x00FF00);
}

} // namespace

TEST(DrawHud, LinesAtTheirPlacesWithoutTheMinimap) {
    // Zero and the largest 32-bit value, ten digits long, are the ends of the counter's range.
    for (uint32_t fps : {60u, 0u, 4294967295u}) {
        auto e = MakeEngine();
        e->input.minimapVisible = 0;
        e->shell.fps = fps;
        auto expected = MakeEngine();
        DrawExpectedLines(expected->frame, fps);
        DrawHud(*e, FacingPrompt(*e));
        EXPECT_TRUE(SameFrame(e->frame, expected->frame)) << "HUD lines with fps " << fps;
    }
    // The same places read off the picture itself.
    auto e = MakeEngine();
    DrawHud(*e, FacingPrompt(*e));
    // The comparison above draws its expectation with the same DrawText, so it would miss a fault
    // common to both sides. These probes name pixels directly. They rely on a new Engine starting
    // with 60 fps.
    for (int32_t x = 11; x <= 15; ++x) EXPECT_EQ(At(*e, x, 10), 0xFFFF00u) << "T's bar, x " << x;
    // The shadow lies one pixel right and one down of the glyph: the bar pixel at (11, 10) darkens
    // (12, 11).
    EXPECT_EQ(At(*e, 12, 11), 0x000000u) << "the bar's shadow";
    EXPECT_EQ(At(*e, 45, 24), 0x00FFFFu) << "the first digit of 60 right after the colon";
    EXPECT_EQ(At(*e, 0, 214), kBackground) << "above the help bar";
    EXPECT_EQ(At(*e, 0, 215), kPanel) << "the help bar's first row";
    EXPECT_EQ(At(*e, 319, 239), kPanel) << "the help bar's last pixel";
    EXPECT_EQ(At(*e, 11, 218), 0xFFFFFFu) << "W of the first help line";
    EXPECT_EQ(At(*e, 11, 228), 0x00FF00u) << "E of the second help line";
    EXPECT_EQ(At(*e, 10, 164 + 1), kBackground) << "no error message";
}

TEST(DrawHud, LaterFramesShowTheSameLinesOverANewPicture) {
    // The second and third frames over pictures of their own: every line, the help bar
    // included, as the first frame over the same picture would show it.
    auto e = MakeEngine();
    // With the minimap hidden, the expected picture needs only the text lines. The same engine
    // draws all three frames, so anything DrawHud carries over from one frame to the next would
    // show up here.
    e->input.minimapVisible = 0;
    DrawHud(*e, FacingPrompt(*e));
    for (uint32_t background : {0x00FF00FFu, 0x00000000u}) {
        for (int32_t i = 0; i < kScreenPixels; ++i) {
            // The product wraps in 32 bits and is then shifted down to 24, which gives
            // neighbouring pixels unrelated colours. A pixel left over from the earlier picture
            // would stand out.
            e->frame.pixels[i] = background ^ static_cast<uint32_t>(i * 2654435761u >> 8);
        }
        auto expected = MakeEngine();
        // The copy has to be taken before DrawHud changes the frame, so that both sides start from
        // the same picture.
        std::memcpy(expected->frame.pixels, e->frame.pixels, sizeof e->frame.pixels);
        DrawExpectedLines(expected->frame, e->shell.fps);
        DrawHud(*e, FacingPrompt(*e));
        EXPECT_TRUE(SameFrame(e->frame, expected->frame)) << "over background " << background;
    }
}

TEST(DrawHud, PromptAndLoadErrorMessage) {
    // Camera at (160, 160) looking along +x: the facing tile is column 3, row 2.
    const struct {
        const char* name;
        uint32_t facingTile;
        int32_t loadErrorFrames;
    } cases[] = {
        {"nothing ahead", TileEmpty, 0},
        {"a closed door ahead", TileDoorClosed, 0},
        {"an open door ahead", TileDoorOpen, 0},
        {"a portal ahead, and a failed level change", TilePortal, 180},
        {"a failed level change", TileEmpty, 1},
    };
    for (const auto& t : cases) {
        auto e = MakeEngine();
        // Tiles are 64 units wide: 160 / 64 puts the camera in column 2, row 2, and looking along
        // +x makes column 3 the next one.
        SetTile(e->world.level, 3, 2, t.facingTile);
        e->world.loadErrorFrames = t.loadErrorFrames;
        auto expected = MakeEngine();
        DrawExpectedLines(expected->frame, 60);
        // The prompt shown is the one FacingPrompt gives for this pose.
        const FacingPromptKind prompt = FacingPrompt(*e);
        // Since the prompt kind comes from FacingPrompt itself, this test pins the text, place and
        // colour for each kind, not the choice between them.
        if (prompt == FacingPromptKind::Door)
            DrawText(expected->frame, 128, 150, "[E] - Door", 0xFFFF00);
        if (prompt == FacingPromptKind::Portal) {
            DrawText(expected->frame, 110, 150, "[E] - Enter Portal", 0x00FFFF);
        }
        // Any count other than zero shows the message, which is why the cases use both 180 and 1.
        if (t.loadErrorFrames != 0) {
            DrawText(expected->frame, 44, 164, "Cannot load destination level", 0xFF0000);
        }
        // The minimap colours the door tiles, so the expected engine needs the same level before
        // DrawMinimap runs.
        expected->world.level = e->world.level;
        DrawMinimap(*expected);
        DrawHud(*e, FacingPrompt(*e));
        EXPECT_TRUE(SameFrame(e->frame, expected->frame)) << t.name;
    }
    auto e = MakeEngine();
    e->world.loadErrorFrames = 5;
    DrawHud(*e, FacingPrompt(*e));
    EXPECT_EQ(At(*e, 46, 164), 0xFF0000u) << "C of the error message at (44, 164)";
}

TEST(DrawFrameOverlay, RunningSceneShowsOnlyTheSceneOverlay) {
    auto e = MakeEngine();
    e->scene.active = 1;
    // The minimap and the error message are both switched on, so everything the HUD could add is
    // due. The expected engine leaves the error count alone, and a leak of either would make the
    // frames differ.
    e->input.minimapVisible = 1;
    e->world.loadErrorFrames = 10;
    auto expected = MakeEngine();
    expected->scene.active = 1;
    DrawSceneOverlay(*expected);
    DrawFrameOverlay(*e);
    EXPECT_TRUE(SameFrame(e->frame, expected->frame)) << "the scene overlay and nothing else";
    // These two look at the picture itself, in case the scene overlay drew the same pixels on both
    // sides.
    EXPECT_NE(At(*e, 250, 10), kFrame) << "no minimap frame";
    EXPECT_NE(At(*e, 11, 10), 0xFFFF00u) << "no banner";
    // The frame whose update ended the scene draws the HUD again.
    e->scene.active = 0;
    // The frame is not cleared in between: the HUD is drawn over the scene overlay's picture, as
    // the same engine switches back.
    DrawFrameOverlay(*e);
    EXPECT_EQ(At(*e, 250, 10), kFrame) << "the minimap is back";
}

TEST(DrawHud, MinimapToggleLeavesTheRestUnchanged) {
    auto shown = MakeEngine();
    auto hidden = MakeEngine();
    hidden->input.minimapVisible = 0;
    // Both levels get the same wall, leaving the minimap flag as the only difference between the
    // two engines.
    SetTile(shown->world.level, 0, 0, 1);
    SetTile(hidden->world.level, 0, 0, 1);
    DrawHud(*shown, FacingPrompt(*shown));
    DrawHud(*hidden, FacingPrompt(*hidden));
    int32_t panelPixelsDrawn = 0;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            if (InPanel(x, y)) {
                ASSERT_EQ(At(*hidden, x, y), kBackground) << "hidden minimap at " << x << "," << y;
                panelPixelsDrawn += At(*shown, x, y) != kBackground;
            } else {
                ASSERT_EQ(At(*hidden, x, y), At(*shown, x, y)) << "the HUD at " << x << "," << y;
            }
        }
    }
    // The frame is 4 * 65 = 260 pixels and the tiles are 64 * 64 = 4096, together 4356 = 66 * 66.
    // Empty tiles count too, because they are painted in the panel colour.
    EXPECT_EQ(panelPixelsDrawn, 66 * 66) << "the shown panel covers all its pixels";
}

TEST(DrawMinimap, PanelFrameAndTileColours) {
    const struct {
        const char* name;
        int32_t column, row;
        // The two door codes have colours of their own and the empty code shows the panel. The
        // other codes listed come out grey, even 200, so an unknown code must not be used to index
        // a colour table unchecked.
        uint32_t code, colour;
    } tiles[] = {
        {"wall", 0, 0, 1, 0x808080},
        {"closed door", 5, 3, TileDoorClosed, 0xE0A000},
        {"open door", 6, 3, TileDoorOpen, 0x00FF00},
        {"glass", 7, 3, TileGlass, 0x808080},
        {"portal", 8, 3, TilePortal, 0x808080},
        {"other wall", 9, 3, 15, 0x808080},
        {"out-of-range code", 10, 3, 200, 0x808080},
        {"empty", 11, 3, TileEmpty, kPanel},
        {"bottom-right corner tile", 31, 31, 2, 0x808080},
    };
    auto e = MakeEngine();
    // Position 1000 puts the marker at (282, 42), which is column 15, row 15, and the heading
    // pixel at (288, 42). Neither touches a tile in the table.
    e->world.camera = {1000, 1000, 0}; // marker away from the tiles under test
    for (const auto& t : tiles) SetTile(e->world.level, t.column, t.row, t.code);
    DrawMinimap(*e);
    for (const auto& t : tiles) {
        // The tile area starts at (251, 11), just inside the frame. Tile (31, 31) begins at (313,
        // 73) and ends at (314, 74), one pixel short of the frame.
        const int32_t x = 251 + 2 * t.column, y = 11 + 2 * t.row;
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) {
                EXPECT_EQ(At(*e, x + dx, y + dy), t.colour) << t.name;
            }
        }
    }
    for (int32_t i = 250; i <= 315; ++i) {
        EXPECT_EQ(At(*e, i, 10), kFrame) << "top edge " << i;
        EXPECT_EQ(At(*e, i, 75), kFrame) << "bottom edge " << i;
    }
    for (int32_t i = 10; i <= 75; ++i) {
        EXPECT_EQ(At(*e, 250, i), kFrame) << "left edge " << i;
        EXPECT_EQ(At(*e, 315, i), kFrame) << "right edge " << i;
    }
    EXPECT_EQ(At(*e, 251, 13), kPanel) << "an empty tile under the wall";
    EXPECT_EQ(At(*e, 249, 10), kBackground) << "left of the panel";
    EXPECT_EQ(At(*e, 316, 76), kBackground) << "below right of the panel";
}

TEST(DrawMinimap, CameraMarkerAndHeadingPixel) {
    // The marker is at (251 + (x >> 5), 11 + (y >> 5)): 160 >> 5 is 5, giving (256, 16). The
    // heading adds 6 * cosine >> 16 and 6 * sine >> 16. At 45 degrees 278046 >> 16 is 4, while
    // -278046 >> 16 is -5, because the shift rounds down. For the same reason x = -40 gives -2 and
    // a marker at 249; a division would give -1 and 250.
    const struct {
        const char* name;
        int32_t x, y, angle;
        int32_t markerX, markerY, headingX, headingY;
    } poses[] = {
        {"start pose, looking along +x", 160, 160, 0, 256, 16, 262, 16},
        {"looking along +y", 160, 160, 128, 256, 16, 256, 22},
        {"looking along -x: the heading on the frame", 160, 160, 256, 256, 16, 250, 16},
        {"looking along -y", 160, 160, 384, 256, 16, 256, 10},
        {"diagonal: 4.24 pixels round down to 4", 640, 640, 64, 271, 31, 275, 35},
        {"diagonal back: -4.24 rounds down to -5", 640, 640, 192, 271, 31, 266, 35},
        {"both negative", 640, 640, 320, 271, 31, 266, 26},
        {"angle reduced with AND 511", 160, 160, 128 + 512 * 3, 256, 16, 256, 22},
        {"negative angle reduced", 160, 160, 256 - 512, 256, 16, 250, 16},
        {"camera at the right edge: marker on the frame", 2016, 100, 0, 314, 14, 320, 14},
        {"camera near the left wall: heading left of the panel", 64, 300, 256, 253, 20, 247, 20},
        {"negative position: arithmetic shift", -40, 31, 0, 249, 11, 255, 11},
    };
    for (const auto& p : poses) {
        auto e = MakeEngine();
        e->world.camera = {p.x, p.y, p.angle};
        DrawMinimap(*e);
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) {
                const int32_t x = p.markerX + dx, y = p.markerY + dy;
                if (x == p.headingX && y == p.headingY) continue;
                EXPECT_EQ(At(*e, x, y), 0xFFFF00u) << p.name << ": marker pixel " << x << "," << y;
            }
        }
        // In the right-edge pose the heading falls at x = 320, one past the last column, where At
        // would read the next row. That pose is checked through the red count below instead.
        if (p.headingX < kScreenWidth) {
            EXPECT_EQ(At(*e, p.headingX, p.headingY), 0xFF0000u) << p.name << ": heading pixel";
        }
        // Nothing else is red or yellow: the marker is 2x2 and the heading one pixel.
        int32_t red = 0, yellow = 0;
        // Counting over the whole frame also catches a pixel that wrapped onto another row. Four
        // yellow pixels in every pose means that the marker is not clipped to the panel, even at x
        // = 249.
        for (uint32_t px : e->frame.pixels) {
            red += px == 0xFF0000u;
            yellow += px == 0xFFFF00u;
        }
        EXPECT_EQ(red, p.headingX < kScreenWidth ? 1 : 0) << p.name;
        EXPECT_EQ(yellow, 4) << p.name;
    }
}
