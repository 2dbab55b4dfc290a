// The texture pack read at start: all of it is read and checked into the staging
// buffer, and only then are the first `count` texture slots replaced.
#include "world/texture_pack.h"

#include <cstring>

#include "engine/engine.h"
#include "world/level_file.h"

namespace {
constexpr char kTexturePackPath[] = "assets\\textures\\texturepack.bin";
}

uint32_t LoadTexturePack(Engine& e) {
    platform::File file;
    if (!platform::FileOpenRead(kTexturePackPath, file)) return 0;
    ByteSource source = FileSource(file);
    uint32_t count = 0;
    TexturePackCheck c = ReadTexturePack(source, e.staging.texturePackStaging, count);
    platform::FileClose(file);
    if (c.error != TexturePackError::None) return 0;
    std::memcpy(e.textures.slots, e.staging.texturePackStaging,
                sizeof(e.textures.slots[0]) * count);
    UpdateDerivedTextures(e.textures);
    return 1;
}
