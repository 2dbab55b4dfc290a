// SPDX-License-Identifier: MIT
// libFuzzer target: random request blocks through the preview request handler, in
// process. Every input is checked without a crash; a handled one either renders (state
// kPreviewFrameReady, the engine's frame in `frame`) or is rejected (state and frame
// untouched), and no other byte of the block ever changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "preview/preview.h"
#include "preview/preview_block.h"
#include "render/angle_tables.h"
#include "world/textures.h"

namespace {

constexpr uint32_t kFrameMark = 0xA5A5A5A5u;
constexpr size_t kRequestStart = kPreviewCameraXOffset; // the header words before it are not read

struct Fixture {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<uint8_t[]> block{new uint8_t[kPreviewBlockBytes]()};
    std::vector<uint8_t> before = std::vector<uint8_t>(kPreviewFrameOffset);
    size_t touched = kPreviewFrameOffset - kRequestStart; // bytes after kRequestStart to clear

    Fixture() {
        BuildAngleTables(engine->tables);
        GenerateTextures(engine->textures);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void Fold(uint8_t* b, size_t offset, uint32_t limit) {
    fx::StoreU32(b + offset, fx::LoadU32(b + offset) % limit);
}

// Brings every checked value into its accepted range, so that most inputs of this kind
// reach the renderer with arbitrary tiles, sprites, colours, captions and fades.
void FoldIntoRange(uint8_t* b) {
    Fold(b, kPreviewCameraXOffset, kPreviewPositionLimit);
    Fold(b, kPreviewCameraYOffset, kPreviewPositionLimit);
    Fold(b, kPreviewSpriteCountOffset, kMaxSprites + 1);
    Fold(b, kPreviewFadeOffset, kPreviewMaxFade + 1);
    for (size_t i = 0; i < kPreviewTilesBytes; ++i) b[kPreviewTilesOffset + i] &= 15;
    for (int i = 0; i < kMaxSprites; ++i) {
        size_t s = kPreviewSpritesOffset + i * kPreviewSpriteBytes;
        Fold(b, s + kPreviewSpriteXOffset, kPreviewPositionLimit);
        Fold(b, s + kPreviewSpriteYOffset, kPreviewPositionLimit);
        Fold(b, s + kPreviewSpriteTextureOffset, kTextureSlots);
        Fold(b, s + kPreviewSpriteScaleOffset, kPreviewMaxSpriteScale + 1);
    }
}

bool FrameMarked(const uint8_t* b) {
    for (size_t i = 0; i < kPreviewFrameBytes; i += 4) {
        if (fx::LoadU32(b + kPreviewFrameOffset + i) != kFrameMark) return false;
    }
    return true;
}

// Every input goes through the checks (TakePreviewRequest, which only reads the block);
// one in kRenderEvery, picked by a hash of the input, goes through the whole
// HandlePreviewRequest with the frame and the untouched bytes verified. A render costs a
// thousand checks, so this keeps the checks fast and still renders a steady stream of
// arbitrary scenes; the choice depends on the input alone, so a saved input replays the
// same way and the corpus keeps the inputs whose renders found something.
constexpr uint32_t kRenderEvery = 1024;

uint32_t InputHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

} // namespace

// Input: one byte choosing raw or folded values, then the request fields from cameraX
// to the end of the caption, then texels; whatever the input leaves out reads as 0. An
// input that stops before the texels keeps the textures of the one before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool render = InputHash(data, size) % kRenderEvery == 0;
    Fixture& f = TheFixture();
    Engine& e = *f.engine;
    uint8_t* b = f.block.get();
    bool fold = (data[0] & 1) != 0;
    ++data;
    --size;

    // Only the bytes the last input could have set are cleared.
    const size_t length = std::min(size, kPreviewFrameOffset - kRequestStart);
    std::memset(b + kRequestStart, 0, std::max(length, f.touched));
    std::memcpy(b + kRequestStart, data, length);
    f.touched = std::max(length, kPreviewTexturesOffset - kRequestStart);
    if (fold) FoldIntoRange(b);
    // Texels matter only to a render: a request that is only checked keeps the textures
    // of the one before (the copy of 1 MiB of texels is the dearest part of a check).
    if (!render || kRequestStart + length <= kPreviewTexturesOffset) {
        fx::StoreU32(b + kPreviewTextureRevisionOffset, e.preview.lastTextureRevision);
    }
    fx::StoreU32(b + kPreviewStateOffset, kPreviewRequest);

    if (!render) {
        TakePreviewRequest(e, b);
        return 0;
    }

    std::memset(b + kPreviewFrameOffset, 0xA5, kPreviewFrameBytes);
    std::memcpy(f.before.data(), b, kPreviewFrameOffset);

    uint32_t result = HandlePreviewRequest(e, b);

    uint32_t state = PreviewLoadState(b);
    if (result == 1) {
        if (state != kPreviewFrameReady) __builtin_trap();
        if (std::memcmp(b + kPreviewFrameOffset, e.frame.pixels, kPreviewFrameBytes) != 0) {
            __builtin_trap();
        }
    } else {
        if (result != 0 || state != kPreviewRequest || !FrameMarked(b)) __builtin_trap();
    }
    fx::StoreU32(f.before.data() + kPreviewStateOffset, state);
    if (std::memcmp(f.before.data(), b, kPreviewFrameOffset) != 0) __builtin_trap();
    return 0;
}
