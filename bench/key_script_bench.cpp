// SPDX-License-Identifier: MIT
// What a frame's key sampling costs on the headless backend as the key script grows: the
// script is turned into runs of frames once, so 10^6 frames under a script of 10^5
// one-frame lines should take about as long as under a single line (within 10%).
// The whole-replay form of the same comparison is scripts/bench-key-script.sh.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/frame.h"

namespace {

constexpr uint32_t kFrames = 1000000;

void BM_KeySamplingPerFrame(benchmark::State& state) {
    const auto lines = static_cast<uint32_t>(state.range(0));
    static Framebuffer frame;
    for (auto _ : state) {
        state.PauseTiming();
        headless::Reset();
        platform::OpenMainWindow("c", "t", 1280, 960);
        if (lines == 1) {
            headless::AddInput(0, kFrames - 1, headless::KeyBit(platform::Key::E));
        } else {
            // One-frame lines spread over the run, as a recorded session gives them.
            const uint32_t spacing = kFrames / lines;
            for (uint32_t i = 0; i < lines; ++i) {
                headless::AddInput(i * spacing, i * spacing, headless::KeyBit(platform::Key::E));
            }
        }
        state.ResumeTiming();
        uint32_t down = 0;
        for (uint32_t f = 0; f < kFrames; ++f) {
            for (int k = 0; k < static_cast<int>(platform::Key::Count); ++k) {
                down += platform::IsKeyDown(static_cast<platform::Key>(k)) ? 1 : 0;
            }
            down += platform::IsWindowInFront() ? 1 : 0;
            platform::Present(frame);
        }
        benchmark::DoNotOptimize(down);
    }
    state.counters["frames"] = kFrames;
    headless::Reset();
}
BENCHMARK(BM_KeySamplingPerFrame)->Arg(1)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
