// SPDX-License-Identifier: MIT
// The texture pack read at start: all of it is read and checked into the staging
// buffer, and only then are the first `count` texture slots replaced.
#include "world/texture_pack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "world/level_file.h"
#include "world/load_failure_text.h"

namespace {
constexpr char kTexturePackPath[] = "assets\\textures\\texturepack.bin";
// As messages show it, in the separators of the system.
#ifdef _WIN32
constexpr char kTexturePackLocalPath[] = "assets\\textures\\texturepack.bin";
#else
constexpr char kTexturePackLocalPath[] = "assets/textures/texturepack.bin";
#endif
} // namespace

uint32_t LoadTexturePack(Engine& e) {
    platform::File file;
    errno = 0;
    if (!platform::FileOpenRead(kTexturePackPath, file)) {
        // No pack at all is the usual case; one that is there but unreadable is told.
        if (errno != ENOENT && errno != 0) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "texture pack %s rejected: %s; the generated textures are used",
                          kTexturePackLocalPath, platform::FileErrorText());
            platform::Report(line);
        }
        return 0;
    }
    ByteSource source = FileSource(file);
    uint32_t count = 0;
    TexturePackCheck c = ReadTexturePack(source, e.staging.texturePackStaging, count);
    platform::FileClose(file);
    if (c.error != TexturePackError::None) {
        char reason[128];
        DescribeTexturePackFailure(c, reason, sizeof reason);
        char line[256];
        std::snprintf(line, sizeof line,
                      "texture pack %s rejected: %s; the generated textures are used",
                      kTexturePackLocalPath, reason);
        platform::Report(line);
        return 0;
    }
    ApplyTexturePack(e.staging.texturePackStaging, count, e.textures);
    return 1;
}

void ApplyTexturePack(const uint32_t (&pack)[kTextureSlots][kTexelsPerTexture], uint32_t count,
                      TextureBank& bank) {
    if (count > static_cast<uint32_t>(kTextureSlots)) count = kTextureSlots;
    std::memcpy(bank.slots, pack, sizeof(bank.slots[0]) * count);
    NoteAllTexelsChanged(bank);
}
