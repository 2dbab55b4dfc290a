// Reading a texture pack file for the tools: the whole file (one byte past the largest
// pack shows a file too long), the game's reader, then the game's merge.
#include "common/texture_pack_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "common/level_rules_text.h"
#include "world/level_file.h"
#include "world/loader_staging.h"
#include "world/texture_pack.h"
#include "world/textures.h"

bool LoadTexturePackFile(const std::string& path, TextureBank& bank, uint32_t& count,
                         std::string& error) {
    GenerateTextures(bank);
    count = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open texture pack " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read texture pack " + path;
        return false;
    }
    ByteSource source = MemorySource(bytes.data(), bytes.size());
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
