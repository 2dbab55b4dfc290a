// SPDX-License-Identifier: MIT
// Handling one preview request: the checked copy of the editor's scene into the world
// state and texture bank, then the render and the answer written back into the block.
#include <cstring>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "platform/platform.h"
#include "preview/preview.h"
#include "preview/preview_block.h"
#include "render/render.h"
#include "scene/scene_overlay.h"

namespace {

constexpr uint8_t kMaxTileCode = 15;

uint32_t Word(const uint8_t* block, size_t offset) {
    return fx::LoadU32(block + offset);
}

// The sprite records, of which the first spriteCount are checked.
bool TakeSprites(Level& level, const uint8_t* block, uint32_t spriteCount) {
    static_assert(sizeof(level.sprites) == kPreviewSpritesBytes);
    std::memcpy(level.sprites, block + kPreviewSpritesOffset, kPreviewSpritesBytes);
    for (uint32_t i = 0; i < spriteCount; ++i) {
        const SpriteRecord& sprite = level.sprites[i];
        if (sprite.texture >= static_cast<uint32_t>(kTextureSlots)) return false;
        if (static_cast<uint32_t>(sprite.x) >= kPreviewPositionLimit) return false;
        if (static_cast<uint32_t>(sprite.y) >= kPreviewPositionLimit) return false;
        if (static_cast<uint32_t>(sprite.scale) > kPreviewMaxSpriteScale) return false;
    }
    return true;
}

// The overlay flag and, when it is set, the fade and the caption.
bool TakeOverlay(Engine& e, const uint8_t* block) {
    Level& level = e.world.level;
    e.preview.overlay = Word(block, kPreviewOverlayOffset) != 0;
    if (e.preview.overlay) {
        uint32_t fade = Word(block, kPreviewFadeOffset);
        if (fade > kPreviewMaxFade) return false;
        // Each request stands alone: no caption unless this one brings one.
        e.scene.captionIndex = -1;
        char caption[kPreviewCaptionBytes];
        std::memcpy(caption, block + kPreviewCaptionOffset, kPreviewCaptionBytes);
        if (caption[0] != 0) {
            SceneMessage& slot = level.messages[0];
            std::memcpy(slot.text, caption, kPreviewCaptionBytes);
            slot.text[kPreviewCaptionBytes - 1] = 0;
            level.messageCount = 1;
            e.scene.captionIndex = 0;
        }
        e.scene.sceneFade = fade;
    }
    return true;
}

void TakeChangedTextures(Engine& e, const uint8_t* block) {
    // 1 MiB per copy, so only when the editor says the texels changed, and then only
    // the slots that did: an editor usually changes one picture at a time, and each
    // slot also has the renderer's copies to rebuild. The portal texture is not in the
    // block and keeps its generated picture.
    uint32_t revision = Word(block, kPreviewTextureRevisionOffset);
    if (revision != e.preview.lastTextureRevision) {
        e.preview.lastTextureRevision = revision;
        static_assert(sizeof(e.textures.slots) == kPreviewTexturesBytes);
        for (int32_t s = 0; s < kTextureSlots; ++s) {
            const uint8_t* texels =
                block + kPreviewTexturesOffset + s * sizeof(e.textures.slots[s]);
            if (std::memcmp(e.textures.slots[s], texels, sizeof(e.textures.slots[s])) == 0)
                continue;
            std::memcpy(e.textures.slots[s], texels, sizeof(e.textures.slots[s]));
            NoteTexelsChanged(e.textures, s);
        }
    }
}

} // namespace

// Every value is read from the block once and checked on the program's own copy, so
// an editor that writes while a request is handled can garble a frame but never get
// an unchecked value past the checks.
bool TakePreviewRequest(Engine& e, const uint8_t* block) {
    Camera& camera = e.world.camera;
    Level& level = e.world.level;

    uint32_t cameraX = Word(block, kPreviewCameraXOffset);
    if (cameraX >= kPreviewPositionLimit) return false;
    camera.x = static_cast<int32_t>(cameraX);
    uint32_t cameraY = Word(block, kPreviewCameraYOffset);
    if (cameraY >= kPreviewPositionLimit) return false;
    camera.y = static_cast<int32_t>(cameraY);
    camera.angle = static_cast<int32_t>(Word(block, kPreviewCameraAngleOffset) & kPreviewAngleMask);

    // Whole words: unlike a level file, the block may set the top byte of a colour.
    level.ceilingColour = Word(block, kPreviewCeilingOffset);
    level.floorColour = Word(block, kPreviewFloorOffset);

    uint32_t spriteCount = Word(block, kPreviewSpriteCountOffset);
    if (spriteCount > static_cast<uint32_t>(kMaxSprites)) return false;
    level.spriteCount = spriteCount;

    std::memcpy(level.tiles, block + kPreviewTilesOffset, kPreviewTilesBytes);
    for (uint8_t code : level.tiles) {
        if (code > kMaxTileCode) return false;
    }

    if (!TakeSprites(level, block, spriteCount)) return false;

    if (!TakeOverlay(e, block)) return false;

    TakeChangedTextures(e, block);
    return true;
}

bool AnswerPreviewRequest(Engine& e, uint8_t* block) {
    RenderView(e);
    if (e.preview.overlay) {
        DrawSceneOverlay(e);
        ApplySceneFade(e);
    }

    static_assert(sizeof(e.frame.pixels) == kPreviewFrameBytes);
    std::memcpy(block + kPreviewFrameOffset, e.frame.pixels, kPreviewFrameBytes);
    // The exchange orders the frame's bytes before the new state: an editor that reads
    // kPreviewFrameReady with acquire sees the whole picture. Only the request is
    // answered: a Quit posted while the frame was drawn is left for the serving loop,
    // which ends on it.
    uint32_t expected = kPreviewRequest;
    if (!PreviewCompareExchangeState(block, expected, kPreviewFrameReady)) return false;
    platform::WakeWordWaiters(PreviewStateWord(block));
    return true;
}

uint32_t HandlePreviewRequest(Engine& e, uint8_t* block) {
    if (!TakePreviewRequest(e, block)) return 0;
    AnswerPreviewRequest(e, block);
    return 1;
}
