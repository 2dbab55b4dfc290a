// SPDX-License-Identifier: MIT
// Building the request fields of a preview block from a level file, a texture pack and
// the caption options. The level goes through the engine's own loader, so the tool
// accepts exactly the levels the game does.
#include "common/preview_scene.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#ifdef _WIN32
#include <io.h>
#include <stdlib.h>

#include "platform/win32/win32_text.h"
#endif

#include "common/file_io.h"
#include "common/level_warnings.h"
#include "common/text_cp1251.h"
#include "common/texture_pack_file.h"
#include "engine/engine.h"
#include "engine/fixed.h"
#include "game/running_level.h"
#include "platform/shared/byte_order_mark.h"
#include "preview/preview_block.h"
#include "world/builtin_level.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/loader_staging.h"
#include "world/textures.h"

namespace {

constexpr size_t kLoaderPathLimit = kMaxResolvedPathChars; // the longest path the loader takes
constexpr uint32_t kPackRevision = 1; // any value but the initial one makes the program copy
constexpr uint32_t kKeepTexturesRevision = 0xFFFFFFFFu; // the program's initial revision

// The absolute path of an existing file: the loader takes such a path as it is.
bool AbsolutePath(const char* path, char* out, size_t outSize) {
#ifdef _WIN32
    // In UTF-16, so that a folder of any name is found; handed back in UTF-8.
    wchar_t full[32768];
    if (_wfullpath(full, taruk_win32::Wide(path).c_str(), 32768) == nullptr ||
        _waccess(full, 0) != 0) {
        return false;
    }
    const std::string text = taruk_win32::Utf8(full);
    if (text.size() >= outSize) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
#else
    return outSize >= PATH_MAX && realpath(path, out) != nullptr;
#endif
}

void PutWord(uint8_t* block, size_t offset, uint32_t v) {
    fx::StoreU32(block + offset, v);
}

} // namespace

bool LoadSceneLevel(const std::string& path, PreviewScene& scene, std::string& error) {
    auto e = std::make_unique<Engine>();
    if (path.empty()) {
        BuildDefaultLevel(*e);
    } else {
        // The loader would put a relative name under assets\; an absolute path it
        // takes as it is.
        // What the loader would only call "not valid": not a file, or not readable.
        std::vector<uint8_t> none;
        uint64_t size = 0;
        if (!ReadFileStart(path, 0, none, size, error)) {
            error = "level " + path + " " + error;
            return false;
        }
        char resolved[PATH_MAX];
        if (!AbsolutePath(path.c_str(), resolved, sizeof resolved)) {
            error = "cannot open level " + path + ": " + std::strerror(errno);
            return false;
        }
        if (std::strlen(resolved) > kLoaderPathLimit) {
            error = "level path " + std::string(resolved) + " is longer than the " +
                    std::to_string(kLoaderPathLimit) + " bytes the level loader takes";
            return false;
        }
        if (LoadLevel(*e, resolved, kUseStartPose, 0, 0) == 0) {
            error = path + " is not a valid level (taruk-level check " + path +
                    " names the rule it breaks)";
            return false;
        }
    }
    scene.level = e->world.level;
    scene.startPose = {static_cast<uint32_t>(e->world.camera.x),
                       static_cast<uint32_t>(e->world.camera.y),
                       static_cast<uint32_t>(e->world.camera.angle)};
    return true;
}

bool LoadSceneTextures(const std::string& path, PreviewScene& scene, std::string& error) {
    auto bank = std::make_unique<TextureBank>();
    uint32_t count = 0;
    if (!LoadTexturePackFile(path, *bank, count, error)) return false;
    scene.textures.assign(&bank->slots[0][0],
                          &bank->slots[0][0] + kTextureSlots * kTexelsPerTexture);
    return true;
}

bool ConvertCaption(const std::string& given, std::string& out, std::string& error,
                    std::vector<std::string>& warnings) {
    // A caption pasted from a file may begin with the file's byte-order mark.
    const std::string text(taruk_platform::WithoutByteOrderMark(given));
    // Escapes first, on bytes, so they work the same for UTF-8 and raw text.
    std::string unescaped;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            unescaped.push_back(text[i + 1] == 'n' ? '\n' : '\\');
            ++i;
        } else {
            unescaped.push_back(text[i]);
        }
    }
    bool utf8 = true;
    for (size_t i = 0; i < unescaped.size() && utf8;) {
        uint32_t character = 0;
        const size_t n = DecodeUtf8(unescaped, i, character);
        utf8 = n > 0;
        i += n;
    }
    out = unescaped; // text that is not UTF-8 is already single-byte text
    if (utf8) {
        size_t offset = 0;
        if (!Utf8ToCp1251(unescaped, out, error, offset)) {
            error = "the caption's " + error;
            return false;
        }
    }
    if (out.find('\0') != std::string::npos) {
        error = "the caption holds a zero byte";
        return false;
    }
    if (out.size() > kPreviewCaptionBytes - 1) {
        error = "the caption is " + std::to_string(out.size()) + " characters; at most " +
                std::to_string(kPreviewCaptionBytes - 1) + " fit, with the terminating zero";
        return false;
    }
    // As taruk-level and the editor warn of a level's captions.
    const std::string layout = DescribeCaptionLayout(out);
    if (!layout.empty()) warnings.push_back("the caption " + layout);
    for (char c : out) {
        const auto code = static_cast<uint8_t>(c);
        if (!IsPlaceholderGlyph(code)) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", code);
        warnings.push_back("the caption's " + Cp1251ToUtf8(std::string(1, c)) + " (code " + hex +
                           ") is drawn as the font's placeholder '?'");
    }
    return true;
}

void WriteSceneFields(const PreviewScene& scene, uint8_t* block) {
    const Level& level = scene.level;
    PutWord(block, kPreviewCeilingOffset, level.ceilingColour);
    PutWord(block, kPreviewFloorOffset, level.floorColour);
    PutWord(block, kPreviewSpriteCountOffset, level.spriteCount);
    PutWord(block, kPreviewOverlayOffset, scene.overlay ? 1 : 0);
    PutWord(block, kPreviewFadeOffset, scene.fade);
    std::memcpy(block + kPreviewTilesOffset, level.tiles, kPreviewTilesBytes);
    std::memcpy(block + kPreviewSpritesOffset, level.sprites, kPreviewSpritesBytes);
    // The field is cleared first and the caption fills at most all but its last byte, so
    // the caption always ends with a zero.
    std::memset(block + kPreviewCaptionOffset, 0, kPreviewCaptionBytes);
    std::copy_n(scene.caption.data(), std::min(scene.caption.size(), kPreviewCaptionBytes - 1),
                block + kPreviewCaptionOffset);
    if (scene.textures.empty()) {
        PutWord(block, kPreviewTextureRevisionOffset, kKeepTexturesRevision);
    } else {
        std::memcpy(block + kPreviewTexturesOffset, scene.textures.data(), kPreviewTexturesBytes);
        PutWord(block, kPreviewTextureRevisionOffset, kPackRevision);
    }
}

void WriteCameraPose(const CameraPose& pose, uint8_t* block) {
    PutWord(block, kPreviewCameraXOffset, pose.x);
    PutWord(block, kPreviewCameraYOffset, pose.y);
    PutWord(block, kPreviewCameraAngleOffset, pose.angle);
}
