// Building the request fields of a preview block from a level file, a texture pack and
// the caption options. The level goes through the engine's own loader, so the tool
// accepts exactly the levels the game does.
#include "preview_scene.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#ifdef _WIN32
#include <io.h>
#endif

#include "common/level_rules_text.h"
#include "engine/engine.h"
#include "engine/fixed.h"
#include "game/level_load.h"
#include "preview/preview_block.h"
#include "world/builtin_level.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/loader_staging.h"
#include "world/textures.h"

namespace {

constexpr size_t kLoaderPathLimit = 258; // the longest path the level loader takes
constexpr uint32_t kPackRevision = 1;    // any value but the initial one makes the program copy
constexpr uint32_t kKeepTexturesRevision = 0xFFFFFFFFu; // the program's initial revision

// The absolute path of an existing file: the loader takes such a path as it is.
bool AbsolutePath(const char* path, char* out, size_t outSize) {
#ifdef _WIN32
    return _fullpath(out, path, outSize) != nullptr && _access(out, 0) == 0;
#else
    return outSize >= PATH_MAX && realpath(path, out) != nullptr;
#endif
}

void PutWord(uint8_t* block, size_t offset, uint32_t v) {
    fx::StoreU32(block + offset, v);
}

// Appends the code page 1251 byte of a Unicode character the font can draw.
bool AppendCp1251(uint32_t cp, std::string& out) {
    struct Mapping {
        uint32_t cp;
        uint8_t byte;
    };
    static constexpr Mapping kExtras[] = {
        {0x0401, 0xA8}, {0x0451, 0xB8}, {0x0404, 0xAA}, {0x0454, 0xBA},
        {0x0407, 0xAF}, {0x0457, 0xBF}, {0x040E, 0xA1}, {0x045E, 0xA2},
        {0x2116, 0xB9}, {0x00B0, 0xB0}, {0x00B7, 0xB7}, {0x00A4, 0xA4},
    };
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return true;
    }
    if (cp >= 0x0410 && cp <= 0x044F) { // А..я in one run
        out.push_back(static_cast<char>(0xC0 + (cp - 0x0410)));
        return true;
    }
    for (const Mapping& m : kExtras) {
        if (m.cp == cp) {
            out.push_back(static_cast<char>(m.byte));
            return true;
        }
    }
    return false;
}

// Decodes UTF-8; false when the text is not well-formed UTF-8 (overlong forms
// included, so single-byte code page text is recognised as such).
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        uint32_t cp = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                extra = 1;
                cp = lead & 0x1Fu;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2;
                cp = lead & 0x0Fu;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3;
                cp = lead & 0x07u;
            } else {
                return false;
            }
        }
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k) {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (cp < kShortest[extra] || cp > 0x10FFFF) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

} // namespace

bool LoadSceneLevel(const std::string& path, PreviewScene& scene, std::string& error) {
    auto e = std::make_unique<Engine>();
    if (path.empty()) {
        BuildDefaultLevel(*e);
    } else {
        // The loader would put a relative name under assets\; an absolute path it
        // takes as it is.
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
        if (LoadLevel(*e, resolved, UseStartPose, 0, 0) == 0) {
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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open texture pack " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read texture pack " + path;
        return false;
    }
    // The game's own reader decides, so the editor sees exactly what the game would take.
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    auto staging = std::make_unique<LoaderStaging>();
    uint32_t count = 0;
    const TexturePackCheck check = ReadTexturePack(source, staging->texturePackStaging, count);
    if (check.error != TexturePackError::None) {
        error =
            path + " is not a texture pack the game accepts: " + DescribeTexturePackCheck(check);
        return false;
    }

    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    for (uint32_t slot = 0; slot < count; ++slot) {
        std::copy(std::begin(staging->texturePackStaging[slot]),
                  std::end(staging->texturePackStaging[slot]), std::begin(bank->slots[slot]));
    }
    scene.textures.assign(&bank->slots[0][0],
                          &bank->slots[0][0] + kTextureSlots * kTexelsPerTexture);
    return true;
}

bool ConvertCaption(const std::string& text, std::string& out, std::string& error) {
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
    out.clear();
    std::vector<uint32_t> cps;
    if (DecodeUtf8(unescaped, cps)) {
        for (uint32_t cp : cps) {
            if (!AppendCp1251(cp, out)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", cp);
                error = std::string("the caption holds ") + code + ", which the font cannot draw";
                return false;
            }
        }
    } else {
        out = unescaped; // already single-byte text
    }
    if (out.find('\0') != std::string::npos) {
        error = "the caption holds a zero byte";
        return false;
    }
    if (out.size() > kPreviewCaptionBytes - 1) {
        error = "the caption is " + std::to_string(out.size()) + " bytes; at most " +
                std::to_string(kPreviewCaptionBytes - 1) + " fit";
        return false;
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
    std::memset(block + kPreviewCaptionOffset, 0, kPreviewCaptionBytes);
    std::memcpy(block + kPreviewCaptionOffset, scene.caption.data(),
                std::min(scene.caption.size(), kPreviewCaptionBytes - 1));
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
