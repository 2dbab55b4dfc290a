// Cost of one RenderView on the built-in level: at its start pose and looking down
// its longest open view.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "game/level_load.h"
#include "render/angle_tables.h"
#include "render/wall_caster.h"
#include "world/textures.h"

namespace {

std::unique_ptr<Engine> BuiltInEngine(int32_t x, int32_t y, int32_t angle) {
    auto e = std::make_unique<Engine>();
    BuildAngleTables(e->tables);
    GenerateTextures(e->textures);
    BuildDefaultLevel(*e);
    e->world.camera = {x, y, angle};
    return e;
}

void Render(benchmark::State& state, int32_t x, int32_t y, int32_t angle) {
    auto e = BuiltInEngine(x, y, angle);
    for (auto _ : state) {
        RenderView(*e);
        benchmark::DoNotOptimize(e->frame.pixels[kScreenPixels / 2]);
        benchmark::ClobberMemory();
    }
}

// The start pose: centre of tile (2, 2) looking along +x across the start room.
void BM_RenderStartPose(benchmark::State& state) {
    Render(state, 160, 160, 0);
}
BENCHMARK(BM_RenderStartPose);

// From the west end of row 27 along +x: about 29 open tiles to the far wall, with
// the row's open neighbours, so rays take their longest walks.
void BM_RenderLongCorridor(benchmark::State& state) {
    Render(state, 96, 27 * 64 + 32, 0);
}
BENCHMARK(BM_RenderLongCorridor);

// Standing against a wall: every column is filled top to bottom, the most pixels a
// frame can draw.
void BM_RenderFacingWall(benchmark::State& state) {
    Render(state, 80, 160, 256);
}
BENCHMARK(BM_RenderFacingWall);

} // namespace
