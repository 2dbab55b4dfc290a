// SPDX-License-Identifier: MIT
// Fuzz target: the scene validator on arbitrary events, messages, counts and tiles.
// Its yes/no form and its detailed form must agree.
#include <cstdint>
#include <cstdlib>

#include "common/level_rules_text.h"
#include "scene_input.h"
#include "world/level_file.h"
#include "world/scene_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* in = new SceneInput;
    ReadSceneInput(data, size, *in);
    const LevelCheck check = CheckScene(in->events, in->messages, in->eventCount, in->messageCount,
                                        in->sceneFlags, in->tiles, in->portalCount);
    const uint32_t valid = ValidateScene(in->events, in->messages, in->eventCount, in->messageCount,
                                         in->sceneFlags, in->tiles, in->portalCount);
    if (valid != (check.error == LevelError::None ? 1u : 0u)) std::abort();
    if (check.error != LevelError::None && check.error != LevelError::Scene) std::abort();
    (void)DescribeLevelCheck(check);
    return 0;
}
