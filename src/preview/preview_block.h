// SPDX-License-Identifier: MIT
// The layout of the shared preview block that an editor and the program exchange
// requests and frames through: offsets, sizes, accepted ranges and handshake values.
// Shared by the program, taruk-preview and the tests.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "render/frame.h"
#include "world/texture_bank.h"
#include "world/world_state.h"

// Every field is a little-endian word; the handshake word and the copied tables are
// used in place, which only holds on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// Values of the handshake word; any other value means nothing to do.
constexpr uint32_t kPreviewRequest = 1;    // written by the editor: render a frame
constexpr uint32_t kPreviewFrameReady = 2; // written by the program: `frame` is complete
constexpr uint32_t kPreviewQuit = 3;       // written by the editor: end with exit code 0

constexpr uint8_t kPreviewMagic[4] = {'T', 'K', 'P', 'V'};
constexpr uint32_t kPreviewVersion = 1;

// Header words.
constexpr size_t kPreviewMagicOffset = 0;
constexpr size_t kPreviewVersionOffset = 4;
constexpr size_t kPreviewStateOffset = 8;
constexpr size_t kPreviewEditorPidOffset = 12;
constexpr size_t kPreviewCameraXOffset = 16;
constexpr size_t kPreviewCameraYOffset = 20;
constexpr size_t kPreviewCameraAngleOffset = 24;
constexpr size_t kPreviewCeilingOffset = 28;
constexpr size_t kPreviewFloorOffset = 32;
constexpr size_t kPreviewSpriteCountOffset = 36;
constexpr size_t kPreviewOverlayOffset = 40;
constexpr size_t kPreviewFadeOffset = 44;
constexpr size_t kPreviewTextureRevisionOffset = 48;
constexpr size_t kPreviewReservedOffset = 52; // 76 bytes neither side reads
constexpr size_t kPreviewReservedBytes = 76;

// Tables, one after the other.
constexpr size_t kPreviewTilesOffset = kPreviewReservedOffset + kPreviewReservedBytes; // 128
constexpr size_t kPreviewTilesBytes = kTileCount;
constexpr size_t kPreviewSpritesOffset = kPreviewTilesOffset + kPreviewTilesBytes;      // 1152
constexpr size_t kPreviewSpriteBytes = sizeof(SpriteRecord);                            // 24
constexpr size_t kPreviewSpritesBytes = kMaxSprites * kPreviewSpriteBytes;              // 768
constexpr size_t kPreviewCaptionOffset = kPreviewSpritesOffset + kPreviewSpritesBytes;  // 1920
constexpr size_t kPreviewCaptionBytes = kMessageBytes;                                  // 96
constexpr size_t kPreviewTexturesOffset = kPreviewCaptionOffset + kPreviewCaptionBytes; // 2016
constexpr size_t kPreviewTexturesBytes = sizeof(TextureBank::slots); // 16 x 64 KiB
constexpr size_t kPreviewFrameOffset = kPreviewTexturesOffset + kPreviewTexturesBytes; // 1050592
constexpr size_t kPreviewFrameBytes = sizeof(Framebuffer::pixels);                     // 307200
constexpr size_t kPreviewBlockBytes = kPreviewFrameOffset + kPreviewFrameBytes;

static_assert(kPreviewTilesOffset == 128 && kPreviewSpritesOffset == 1152);
static_assert(kPreviewCaptionOffset == 1920 && kPreviewTexturesOffset == 2016);
static_assert(kPreviewTexturesBytes == 1048576 && kPreviewFrameBytes == 307200);
static_assert(kPreviewBlockBytes == 1357792);

// Fields of a sprite entry, the SpriteRecord layout.
constexpr size_t kPreviewSpriteXOffset = offsetof(SpriteRecord, x);
constexpr size_t kPreviewSpriteYOffset = offsetof(SpriteRecord, y);
constexpr size_t kPreviewSpriteTextureOffset = offsetof(SpriteRecord, texture);
constexpr size_t kPreviewSpriteScaleOffset = offsetof(SpriteRecord, scale);

// Accepted ranges of a request.
constexpr uint32_t kPreviewPositionLimit = kMapSize * kTileUnits; // positions below 2048
constexpr uint32_t kPreviewMaxSpriteScale = 16u << 16;            // 16.0 in Fixed16
constexpr uint32_t kPreviewMaxFade = kFadeBlack;                  // a black picture
constexpr uint32_t kPreviewAngleMask = kAngles - 1;               // 512 angle units a turn

// The handshake word. Both sides read it with acquire and write it with release
// ordering, so the fields written before a state change are seen by whoever sees it.
// The program turns a request into an answer only by compare-and-exchange from
// kPreviewRequest: a Quit the editor wrote while the frame was drawn stays in place.
inline uint32_t* PreviewStateWord(uint8_t* block) {
    return reinterpret_cast<uint32_t*>(block + kPreviewStateOffset);
}
inline uint32_t PreviewLoadState(uint8_t* block) {
    return std::atomic_ref<uint32_t>(*PreviewStateWord(block)).load(std::memory_order_acquire);
}
inline uint32_t PreviewExchangeState(uint8_t* block, uint32_t value) {
    return std::atomic_ref<uint32_t>(*PreviewStateWord(block))
        .exchange(value, std::memory_order_acq_rel);
}
// Sets the word to `desired` only while it still holds `expected`; otherwise leaves it
// and puts what it found in `expected`. Each side changes the state it owns this way,
// so that neither overwrites a value the other wrote meanwhile (a Quit above all).
inline bool PreviewCompareExchangeState(uint8_t* block, uint32_t& expected, uint32_t desired) {
    return std::atomic_ref<uint32_t>(*PreviewStateWord(block))
        .compare_exchange_strong(expected, desired, std::memory_order_acq_rel,
                                 std::memory_order_acquire);
}
