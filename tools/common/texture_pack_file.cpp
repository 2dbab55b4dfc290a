// SPDX-License-Identifier: MIT
// Reading a texture pack file for the tools: the file's start through the file layer (one
// byte past the largest pack shows a file too long), the game's reader, then its merge.
#include "common/texture_pack_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "common/file_io.h"
#include "common/level_rules_text.h"
#include "world/level_file.h"
#include "world/loader_staging.h"
#include "world/texture_pack.h"
#include "world/textures.h"

bool LoadTexturePackFile(const std::string& path, TextureBank& bank, uint32_t& count,
                         std::string& error) {
    GenerateTextures(bank);
    count = 0;
    // One byte more than the largest pack is read, which shows a file too long; the size
    // the game's reader checks is the file's, even where only its start was read.
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    if (!ReadFileStart(path, kLargestTexturePackBytes + 1, bytes, size, error)) {
        error = "texture pack " + path + " " + error;
        return false;
    }
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    source.size = size;
    auto staging = std::make_unique<LoaderStaging>();
    uint32_t slots = 0;
    const TexturePackCheck check = ReadTexturePack(source, staging->texturePackStaging, slots);
    if (check.error != TexturePackError::None) {
        error =
            path + " is not a texture pack the game accepts: " + DescribeTexturePackCheck(check);
        return false;
    }
    ApplyTexturePack(staging->texturePackStaging, slots, bank);
    count = slots;
    return true;
}
