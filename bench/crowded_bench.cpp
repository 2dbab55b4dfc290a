// SPDX-License-Identifier: MIT
// The crowded view's sprite and glass passes alone (32 sprites at every distance,
// three glass panes across the view), on depth and glass records filled in by hand
// for that view; the whole view is measured in render_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "instruction_counter.h"
#include "render/glass.h"
#include "render/render.h"
#include "render/sprites.h"
#include "render_stages.h"
#include "render_views.h"
#include "world/textures.h"

namespace {

constexpr int32_t kCameraX = views::kCrowdedCameraX;
constexpr int32_t kCameraY = views::kCrowdedCameraY;
constexpr int32_t kBackWall = 31 * 64; // the border column the view ends on
constexpr int32_t kGlassColumn = views::kCrowdedGlassColumn;
constexpr bool IsGlassRow(int32_t row) {
    return views::IsCrowdedGlassRow(row);
}

// What the wall caster records for this view at camera angle 0: the back wall is
// perpendicular to the view, and the glass face at x = 768 is met by the columns
// whose ray crosses one of the glass rows there.
void FillViewRecords(Engine& e) {
    const int32_t wallDepth = kBackWall - kCameraX;
    const int32_t glassDepth = kGlassColumn * 64 - kCameraX;
    const int32_t height = static_cast<int32_t>(3915776u / static_cast<uint32_t>(glassDepth * 256));
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        e.columnDepth.depth[x] = wallDepth;
        const int32_t y = kCameraY + (x - kCentreColumn) * glassDepth / 239;
        GlassSpan& g = e.glassSpan;
        g.distance[x] = 0;
        if (!IsGlassRow(y >> 6)) continue;
        g.distance[x] = glassDepth;
        g.top[x] = kHorizonRow - (height >> 1);
        g.bottom[x] = kHorizonRow + (height >> 1);
        g.height[x] = height;
        g.texColumn[x] = 127 - ((y * 2) & 127);
        g.side[x] = 0;
    }
}

// Stand-ins for the generated pictures: an opaque body in a transparent field for
// the sprite slots, a framed pane with bands for the glass.
void FillStandInTextures(TextureBank& bank) {
    for (int32_t r = 0; r < kTextureSize; ++r) {
        for (int32_t c = 0; c < kTextureSize; ++c) {
            const int32_t i = r * kTextureSize + c;
            const int32_t dc = c - 64, dr = r - 70;
            bank.slots[10][i] = (c >= 48 && c < 80 && r >= 16) ? 0xFFC030 : kTransparentKey;
            bank.slots[11][i] =
                dc * dc * 2704 + dr * dr * 1156 <= 3125824 ? 0x6A401E : kTransparentKey;
            bank.slots[12][i] = (c >= 54 && c < 74 && r >= 28) ? 0x8A8A8A : kTransparentKey;
            const int32_t b = (c + r) & 63;
            const bool frame = c < 6 || c >= 122 || r < 6 || r >= 122;
            bank.slots[8][i] = frame                              ? 0x606060
                               : (b <= 3 || (b >= 24 && b <= 27)) ? 0x907050
                                                                  : 0x403020;
        }
    }
}

void SpriteAndGlassPasses(benchmark::State& state) {
    auto e = std::make_unique<Engine>();
    e->tables.sineTable[0] = 0;
    e->tables.cosineTable[0] = 65536;
    FillStandInTextures(e->textures);
    NoteAllTexelsChanged(e->textures);
    views::BuildCrowdedLevel(*e);
    FillViewRecords(*e);
    for (uint32_t& p : e->frame.pixels) p = 0x383838;
    InstructionCounter counter;
    for (auto _ : state) {
        PrepareSprites(*e);
        DrawSprites(*e, SpritePass::BehindGlass);
        DrawGlass(*e);
        DrawSprites(*e, SpritePass::InFrontOfGlass);
        benchmark::DoNotOptimize(e->frame.pixels[kScreenPixels / 2]);
    }
    counter.Report(state);
}
BENCHMARK(SpriteAndGlassPasses)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();

} // namespace
