// SPDX-License-Identifier: MIT
// Writes the seed corpus of the fuzz targets from the test fixtures: every level case of
// the loader tests, the scenes those levels carry, and a few texture packs.
// Usage: make-seeds DIR  (writes DIR/<target>/<n>.bin)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../scene_input.h"
#include "level_cases.h"
#include "level_fixture.h"

namespace {

// create_directories accepts a directory that already exists, so every seed can ask for its own.
void Write(const std::filesystem::path& dir, int n, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir);
    WriteFileBytes(dir / (std::to_string(n) + ".bin"), bytes);
}

// Mirrors ReadSceneInput. The buffer starts zeroed at full size, so unused event and message slots
// read as zero; the level must hold at most kMaxEvents events and kMaxMessages messages.
std::vector<uint8_t> SceneSeed(const LevelFixture& level) {
    std::vector<uint8_t> out(kSceneInputBytes, 0);
    out[0] = static_cast<uint8_t>(level.events.size());
    out[1] = static_cast<uint8_t>(level.messages.size());
    out[2] = static_cast<uint8_t>(level.sceneFlags);
    // The reader takes this byte modulo kMaxPortals + 1, so counts up to kMaxPortals come back
    // unchanged.
    out[3] = static_cast<uint8_t>(level.portals.size());
    uint8_t* p = out.data() + 4;
    std::memcpy(p, level.tiles, kTileCount);
    p += kTileCount;
    std::memcpy(p, level.events.data(), sizeof(SceneEvent) * level.events.size());
    // Steps over the full event capacity, not just the events copied, because the reader expects
    // the messages at a fixed offset.
    p += sizeof(SceneEvent) * kMaxEvents;
    std::memcpy(p, level.messages.data(), sizeof(SceneMessage) * level.messages.size());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-seeds DIR\n");
        return 1;
    }
    const std::filesystem::path root = argv[1];
    int n = 0;
    std::vector<const LevelCase*> cases;
    for (const LevelCase& c : kLevelRejectCases) cases.push_back(&c);
    for (const LevelCase& c : kLevelAcceptCases) cases.push_back(&c);
    for (const LevelCase* c : cases) {
        LevelFixture level;
        if (c->edit != nullptr) c->edit(level);
        std::vector<uint8_t> bytes = level.Bytes();
        // Runs after serialising, so byte edits reach the two level targets but not the scene
        // seed, which is built from the fixture.
        if (c->editBytes != nullptr) c->editBytes(bytes);
        Write(root / "level_parser_fuzz", n, bytes);
        Write(root / "level_text_fuzz", n, bytes);
        Write(root / "scene_validate_fuzz", n, SceneSeed(level));
        ++n;
    }
    // The last entry is six raw bytes, shorter than the 8 that an accepted pack has besides its
    // texels.
    const std::vector<uint8_t> packs[] = {
        TexturePackBytes(1),          TexturePackBytes(2, 0x00FF00FF), TexturePackBytes(0),
        TexturePackBytes(1, 0, 2, 0), {'T', 'K', 'T', 'X', 1, 0},
    };
    // Numbering restarts for this target: the five packs become 0.bin to 4.bin.
    n = 0;
    for (const auto& pack : packs) Write(root / "texture_pack_fuzz", n++, pack);
    return 0;
}
