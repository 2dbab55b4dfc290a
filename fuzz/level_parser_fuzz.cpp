// SPDX-License-Identifier: MIT
// Fuzz target: the level parser on a buffer, exactly as the loader runs it on a file.
#include <cstdint>
#include <cstdlib>

#include "common/level_rules_text.h"
#include "world/level_file.h"
#include "world/level_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* staging = new LoaderStaging;
    // Odd first bytes take an explicit arrival pose from bytes 4..6 (inside the header,
    // so the file itself is unchanged); even ones the header's start pose.
    uint32_t destX = kUseStartPose;
    uint32_t destY = 0;
    uint32_t destAngle = 0;
    if (size > 6 && (data[0] & 1) != 0) {
        destX = data[4] & 63u;
        destY = data[5] & 63u;
        destAngle = data[6] * 3u;
    }
    ByteSource source = MemorySource(data, size);
    StagedLevel staged;
    const LevelCheck check = ParseLevel(source, *staging, destX, destY, destAngle, staged);
    if (check.error == LevelError::None &&
        (staged.spriteCount > kMaxSprites || staged.portalCount > kMaxPortals ||
         staged.eventCount > kMaxEvents || staged.messageCount > kMaxMessages ||
         staged.arrivalColumn >= kMapSize || staged.arrivalRow >= kMapSize ||
         staged.arrivalAngle > kMaxAngle)) {
        std::abort();
    }
    (void)DescribeLevelCheck(check);
    return 0;
}
