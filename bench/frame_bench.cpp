// SPDX-License-Identifier: MIT
// A whole frame (RunFrame: input, update, view, HUD, fades, transition, present) on
// the headless backend, after the program's own startup: the start pose with the HUD and
// the minimap. Target: median at most 30 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "instruction_counter.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"

namespace {

void BM_RunFrame(benchmark::State& state) {
    headless::Reset();
    auto e = std::make_unique<Engine>();
    if (!CreateMainWindow(*e)) {
        state.SkipWithError("no headless window");
        return;
    }
    InstructionCounter counter;
    for (auto _ : state) {
        RunFrame(*e);
        benchmark::DoNotOptimize(e->frame.pixels[0]);
    }
    counter.Report(state);
    Shutdown(*e);
    headless::Reset();
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
