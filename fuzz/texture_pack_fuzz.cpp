// SPDX-License-Identifier: MIT
// Fuzz target: the texture-pack reader on a buffer, as the loader runs it on a file.
#include <cstdint>
#include <cstdlib>

#include "common/level_rules_text.h"
#include "world/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* staging = new LoaderStaging;
    ByteSource source = MemorySource(data, size);
    uint32_t count = 0;
    const TexturePackCheck check = ReadTexturePack(source, staging->texturePackStaging, count);
    if (check.error == TexturePackError::None &&
        (count < 1 || count > 16 || size != 8 + size_t{count} * 65536)) {
        std::abort();
    }
    (void)DescribeTexturePackCheck(check);
    return 0;
}
