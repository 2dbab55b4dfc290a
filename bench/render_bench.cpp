// SPDX-License-Identifier: MIT
// Cost of one RenderView, and of the reference renderer beside it, on the six views
// the renderer is measured on (start pose, open room, a wall filling the view, the
// crowded fixture, close and mid oblique walls) and down the built-in level's longest corridor.
// Instructions per frame where the machine has counters; scripts/bench-renderer.sh counts them with
// callgrind anywhere.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "instruction_counter.h"
#include "reference/reference_renderer.h"
#include "render/render.h"
#include "render_views.h"

namespace {

using views::View;

template <void (*Render)(Engine&)>
void RenderLoop(benchmark::State& state, std::unique_ptr<Engine> e) {
    Render(*e); // the first frame builds the renderer's tile maps
    InstructionCounter counter;
    for (auto _ : state) {
        Render(*e);
        benchmark::DoNotOptimize(e->frame.pixels[kScreenPixels / 2]);
        benchmark::ClobberMemory();
    }
    counter.Report(state);
}

void ProgramRenderView(Engine& e) {
    RenderView(e);
}
void ReferenceRenderView(Engine& e) {
    reference::RenderView(e);
}

void BM_Render(benchmark::State& state, View view) {
    RenderLoop<ProgramRenderView>(state, views::MakeViewEngine(view));
}
void BM_Reference(benchmark::State& state, View view) {
    RenderLoop<ReferenceRenderView>(state, views::MakeViewEngine(view));
}

#define TARUK_VIEW_BENCHMARKS(name, view)                                                          \
    BENCHMARK_CAPTURE(BM_Render, name, view)->Unit(benchmark::kMicrosecond);                       \
    BENCHMARK_CAPTURE(BM_Reference, name, view)->Unit(benchmark::kMicrosecond)

// The built-in level's start pose: centre of tile (2, 2) looking along +x.
TARUK_VIEW_BENCHMARKS(StartPose, View::StartPose);
// An empty walled room, the far wall 8.5 tiles ahead.
TARUK_VIEW_BENCHMARKS(OpenRoom, View::OpenRoom);
// Standing against a wall: every column filled top to bottom.
TARUK_VIEW_BENCHMARKS(FacingWall, View::FacingWall);
// 32 sprites at every distance and three glass panes (bench/render_views.h).
TARUK_VIEW_BENCHMARKS(Crowded, View::Crowded);
// The open room's east wall seen 24 units away, turned 40 steps off it.
TARUK_VIEW_BENCHMARKS(CloseOblique, View::CloseOblique);
// The same wall from 90 units, turned 70 steps.
TARUK_VIEW_BENCHMARKS(MidOblique, View::MidOblique);

// From the west end of the built-in level's row 27 along +x: about 29 open tiles to
// the far wall, so rays take their longest walks.
void BM_RenderLongCorridor(benchmark::State& state) {
    auto e = views::MakeViewEngine(View::StartPose);
    e->world.camera = Camera{96, 27 * 64 + 32, 0};
    RenderLoop<ProgramRenderView>(state, std::move(e));
}
BENCHMARK(BM_RenderLongCorridor)->Unit(benchmark::kMicrosecond);

} // namespace
