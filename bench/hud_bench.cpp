// SPDX-License-Identifier: MIT
// What the HUD and the minimap add to a frame: DrawHud on a level with walls and doors,
// with the minimap shown and hidden, and the minimap alone on a map of nothing but walls
// (every tile drawn).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "game/level_change.h"
#include "overlay/hud.h"

namespace {

// A walled level with inner walls, doors and glass, as a user would draw one.
void BuildTypicalLevel(Level& level) {
    for (int32_t i = 0; i < kMapSize; ++i) {
        SetTile(level, i, 0, 1);
        SetTile(level, i, kMapSize - 1, 1);
        SetTile(level, 0, i, 1);
        SetTile(level, kMapSize - 1, i, 1);
    }
    for (int32_t r = 4; r < kMapSize - 4; r += 6) {
        for (int32_t c = 2; c < kMapSize - 2; ++c) SetTile(level, c, r, (c % 7 == 0) ? 5 : 2);
    }
    SetTile(level, 10, 10, TileGlass);
    SetTile(level, 12, 10, TileDoorOpen);
    SetTile(level, 20, 20, TilePortal);
}

std::unique_ptr<Engine> MakeEngine(bool allWalls) {
    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    if (allWalls) {
        for (uint8_t& t : e->world.level.tiles) t = 1;
    } else {
        BuildTypicalLevel(e->world.level);
    }
    e->world.camera = {600, 700, 77};
    return e;
}

void BM_DrawHudWithMinimap(benchmark::State& state) {
    auto e = MakeEngine(false);
    for (auto _ : state) {
        DrawHud(*e, FacingPrompt(*e));
        benchmark::DoNotOptimize(e->frame.pixels[0]);
    }
}
BENCHMARK(BM_DrawHudWithMinimap)->Unit(benchmark::kMicrosecond);

void BM_DrawHudWithoutMinimap(benchmark::State& state) {
    auto e = MakeEngine(false);
    e->input.minimapVisible = 0;
    for (auto _ : state) {
        DrawHud(*e, FacingPrompt(*e));
        benchmark::DoNotOptimize(e->frame.pixels[0]);
    }
}
BENCHMARK(BM_DrawHudWithoutMinimap)->Unit(benchmark::kMicrosecond);

// The worst case: all 1024 tiles drawn, plus the rest of the HUD.
void BM_DrawHudAllWalls(benchmark::State& state) {
    auto e = MakeEngine(true);
    for (auto _ : state) {
        DrawHud(*e, FacingPrompt(*e));
        benchmark::DoNotOptimize(e->frame.pixels[0]);
    }
}
BENCHMARK(BM_DrawHudAllWalls)->Unit(benchmark::kMicrosecond);

} // namespace
