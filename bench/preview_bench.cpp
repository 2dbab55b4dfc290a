// SPDX-License-Identifier: MIT
// The cost of one preview request inside the program: the checked copies, the render
// and the frame copy, with and without a texture change. The round trip through the
// shared block is measured by `taruk-preview --bench N`.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "instruction_counter.h"
#include "preview/preview.h"
#include "preview/preview_block.h"
#include "render/angle_tables.h"
#include "world/textures.h"

namespace {

struct RequestFixture {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    std::unique_ptr<uint8_t[]> block{new uint8_t[kPreviewBlockBytes]()};

    RequestFixture() {
        BuildAngleTables(e->tables);
        GenerateTextures(e->textures);
        uint8_t* b = block.get();
        fx::StoreU32(b + kPreviewCameraXOffset, 1024);
        fx::StoreU32(b + kPreviewCameraYOffset, 1024);
        fx::StoreU32(b + kPreviewCeilingOffset, 0x383838);
        fx::StoreU32(b + kPreviewFloorOffset, 0x222222);
        fx::StoreU32(b + kPreviewTextureRevisionOffset, 0xFFFFFFFFu);
        for (int i = 0; i < kTileCount; ++i) {
            int row = i / kMapSize, column = i % kMapSize;
            bool edge = row == 0 || column == 0 || row == kMapSize - 1 || column == kMapSize - 1;
            b[kPreviewTilesOffset + i] = edge ? 1 : (i % 7 == 0 ? 3 : 0);
        }
    }
};

void BM_PreviewRequest(benchmark::State& state) {
    RequestFixture f;
    uint32_t angle = 0;
    InstructionCounter counter;
    for (auto _ : state) {
        fx::StoreU32(f.block.get() + kPreviewCameraAngleOffset, angle++);
        benchmark::DoNotOptimize(HandlePreviewRequest(*f.e, f.block.get()));
    }
    counter.Report(state);
}
BENCHMARK(BM_PreviewRequest);

void BM_PreviewRequestNewTextures(benchmark::State& state) {
    RequestFixture f;
    uint32_t revision = 0;
    InstructionCounter counter;
    for (auto _ : state) {
        // Every slot's texels change (one texel each), the dearest request there is.
        for (int32_t s = 0; s < kTextureSlots; ++s) {
            uint8_t* texel = f.block.get() + kPreviewTexturesOffset + s * kTexelsPerTexture * 4;
            fx::StoreU32(texel, revision);
        }
        fx::StoreU32(f.block.get() + kPreviewTextureRevisionOffset, revision++);
        benchmark::DoNotOptimize(HandlePreviewRequest(*f.e, f.block.get()));
    }
    counter.Report(state);
}
BENCHMARK(BM_PreviewRequestNewTextures);

// The editor changed one picture: one slot is copied and prepared, the others compared.
void BM_PreviewRequestOneNewTexture(benchmark::State& state) {
    RequestFixture f;
    uint32_t revision = 0;
    InstructionCounter counter;
    for (auto _ : state) {
        fx::StoreU32(f.block.get() + kPreviewTexturesOffset, revision);
        fx::StoreU32(f.block.get() + kPreviewTextureRevisionOffset, revision++);
        benchmark::DoNotOptimize(HandlePreviewRequest(*f.e, f.block.get()));
    }
    counter.Report(state);
}
BENCHMARK(BM_PreviewRequestOneNewTexture);

} // namespace
