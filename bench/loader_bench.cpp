// SPDX-License-Identifier: MIT
// LoadLevel of a level at every capacity (32 sprites, 16 portals, 128 events, 32
// messages) from a file, open to commit; target: at most 50 us. The parse alone, on a
// buffer, shows how much of that is the file system.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "game/running_level.h"
#include "level_fixture.h"
#include "world/level_file.h"
#include "world/level_loader.h"

static void BM_LoadLevelFullFromFile(benchmark::State& state) {
    ScopedTempDir dir;
    WriteLevelFixture(FullLevelFixture(), "full.dat");
    auto e = std::make_unique<Engine>();
    for (auto _ : state) {
        uint32_t ok = LoadLevel(*e, "full.dat", kUseStartPose, 0, 0);
        if (ok != 1) state.SkipWithError("the full level did not load");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_LoadLevelFullFromFile)->Unit(benchmark::kMicrosecond);

static void BM_ParseLevelFullFromMemory(benchmark::State& state) {
    const std::vector<uint8_t> bytes = FullLevelFixture().Bytes();
    auto staging = std::make_unique<LoaderStaging>();
    for (auto _ : state) {
        ByteSource source = MemorySource(bytes.data(), bytes.size());
        StagedLevel staged;
        LevelCheck c = ParseLevel(source, *staging, kUseStartPose, 0, 0, staged);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ParseLevelFullFromMemory)->Unit(benchmark::kMicrosecond);
