// SPDX-License-Identifier: MIT
// The editor's scene timeline on the longest scene a level can hold (128 events over
// 65535 ticks): the whole run (after every edit), the frame at the last tick from the
// scene's start (a jump back, or the first look), and the cursor dragged on by one tick
// (the frame after frame of a drag). Target: the jump and the run well under a frame
// (16 ms), the drag step a few microseconds.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "edit/model/level_edit.h"
#include "edit/model/scene_timeline.h"
#include "level_fixture.h"
#include "world/scene_script.h"

namespace {

// Moves, turns, fades, captions and waits spread over the whole tick range, ending at
// tick 65535.
LevelDocument LongScene() {
    LevelDocument d = NewLevelDocument();
    d.messages.push_back(FixtureMessage("A caption\nof two lines"));
    const uint8_t ops[] = {OpMove, OpTurn, OpFade, OpCaption, OpWait};
    for (int32_t i = 0; i < kMaxEvents - 1; ++i) {
        const auto tick = static_cast<uint16_t>(i * 510);
        const uint8_t op = ops[i % 5];
        const uint32_t p1 = op == OpMove ? 160 + (i % 20) * 64 : op == OpFade ? i % 17 : 0;
        const uint32_t p2 = op == OpMove ? 160 + (i % 7) * 64 : 400;
        d.events.push_back(FixtureEvent(tick, op, op == OpTurn ? (i * 37) % 512 : p1, p2, 400));
    }
    d.events.push_back(FixtureEvent(65535, OpEnd));
    return d;
}

void BM_TimelineWholeRun(benchmark::State& state) {
    const LevelDocument d = LongScene();
    for (auto _ : state) {
        SceneRun run = RunWholeScene(d);
        benchmark::DoNotOptimize(run.endTick);
    }
}
BENCHMARK(BM_TimelineWholeRun)->Unit(benchmark::kMillisecond);

void BM_TimelineLastTickFromTheStart(benchmark::State& state) {
    const LevelDocument d = LongScene();
    SceneTimeline timeline;
    for (auto _ : state) {
        timeline.At(d, 0); // back to the start
        benchmark::DoNotOptimize(timeline.At(d, 65534).view.x);
    }
}
BENCHMARK(BM_TimelineLastTickFromTheStart)->Unit(benchmark::kMillisecond);

void BM_TimelineDragOneTickOn(benchmark::State& state) {
    const LevelDocument d = LongScene();
    SceneTimeline timeline;
    uint32_t tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeline.At(d, tick).view.x);
        tick = tick == 65534 ? 0 : tick + 1;
    }
}
BENCHMARK(BM_TimelineDragOneTickOn)->Unit(benchmark::kMicrosecond);

} // namespace
