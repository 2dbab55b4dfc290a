// SPDX-License-Identifier: MIT
// Level files and texture packs built field by field for tests, written at their
// documented offsets (independently of the loader and the tools), and a scratch
// working directory that holds them under assets/.
//
//     ScopedTempDir dir;                 // a fresh directory, now the working directory
//     LevelFixture level;                // a valid empty walled level, start (2, 2)
//     level.sprites.push_back(FixtureSprite(160, 160, 10));
//     WriteLevelFixture(level, "map.dat");  // ./assets/map.dat
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "world/world_state.h"

struct LevelFixture {
    char magic[4] = {'T', 'K', 'L', 'V'};
    uint16_t version = 4;
    uint16_t width = kMapSize;
    uint16_t height = kMapSize;
    uint16_t startX = 2;
    uint16_t startY = 2;
    uint16_t startAngle = 0;
    uint32_t ceilingColour = 0x383838;
    uint32_t floorColour = 0x222222;
    uint16_t sceneFlags = 0; // written in every version; read only in version 4
    uint32_t reserved = 0;   // header bytes 34..37
    // Count fields as written. -1 writes the count the loader expects from the records
    // below (0 for portals in version 1 and for events and messages before version 4).
    int32_t spriteCountField = -1;
    int32_t portalCountField = -1;
    int32_t eventCountField = -1;
    int32_t messageCountField = -1;
    uint8_t tiles[kTileCount] = {};
    std::vector<SpriteRecord> sprites;
    std::vector<PortalRecord> portals;  // in the body from version 2 on
    std::vector<SceneEvent> events;     // in the body in version 4
    std::vector<SceneMessage> messages; // in the body in version 4

    // A 32x32 room: walls of code 1 on the border, empty inside.
    LevelFixture() {
        for (int32_t i = 0; i < kMapSize; ++i) {
            SetTile(i, 0, 1);
            SetTile(i, kMapSize - 1, 1);
            SetTile(0, i, 1);
            SetTile(kMapSize - 1, i, 1);
        }
    }

    void SetTile(int32_t column, int32_t row, uint8_t code) {
        tiles[row * kMapSize + column] = code;
    }

    // A portal record with its tile set to `code` (a portal tile unless told otherwise).
    void AddPortal(const PortalRecord& portal, uint8_t code = TilePortal) {
        SetTile(portal.tileX, portal.tileY, code);
        portals.push_back(portal);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        auto u16 = [&out](uint32_t v) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        };
        auto u32 = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto field = [](int32_t given, size_t records, bool stored) {
            return static_cast<uint32_t>(given >= 0 ? given : (stored ? records : 0));
        };
        const bool hasPortals = version >= 2;
        const bool hasScene = version >= 4;
        out.insert(out.end(), magic, magic + 4);                  // 0
        u16(version);                                             // 4
        u16(width);                                               // 6
        u16(height);                                              // 8
        u16(startX);                                              // 10
        u16(startY);                                              // 12
        u16(startAngle);                                          // 14
        u16(field(spriteCountField, sprites.size(), true));       // 16
        u32(ceilingColour);                                       // 18
        u32(floorColour);                                         // 22
        u16(field(portalCountField, portals.size(), hasPortals)); // 26
        u16(field(eventCountField, events.size(), hasScene));     // 28
        u16(field(messageCountField, messages.size(), hasScene)); // 30
        u16(sceneFlags);                                          // 32
        u32(reserved);                                            // 34
        out.insert(out.end(), tiles, tiles + kTileCount);         // 38
        for (const SpriteRecord& s : sprites) {
            u32(static_cast<uint32_t>(s.x));
            u32(static_cast<uint32_t>(s.y));
            u32(s.texture);
            u32(static_cast<uint32_t>(s.scale));
            u32(static_cast<uint32_t>(s.distanceSq));
            u32(s.reserved);
        }
        if (hasPortals) {
            for (const PortalRecord& p : portals) {
                out.push_back(p.tileX);
                out.push_back(p.tileY);
                out.insert(out.end(), p.destName, p.destName + kLevelNameBytes);
                u16(p.destX);
                u16(p.destY);
                u16(p.destAngle);
                out.push_back(p.fade);
                out.push_back(p.reserved);
            }
        }
        if (hasScene) {
            for (const SceneEvent& ev : events) {
                u16(ev.tick);
                out.push_back(ev.opcode);
                out.push_back(ev.flag);
                u32(ev.p1);
                u32(ev.p2);
                u32(ev.p3);
            }
            for (const SceneMessage& m : messages) {
                out.insert(out.end(), m.text, m.text + kMessageBytes);
            }
        }
        return out;
    }
};

inline SpriteRecord FixtureSprite(int32_t x, int32_t y, uint32_t texture, int32_t scale = 0x10000) {
    SpriteRecord s{};
    s.x = x;
    s.y = y;
    s.texture = texture;
    s.scale = scale;
    return s;
}

inline PortalRecord FixturePortal(uint8_t tileX, uint8_t tileY, const char* destName,
                                  uint16_t destX, uint16_t destY, uint16_t destAngle = 0,
                                  uint8_t fade = 0) {
    PortalRecord p{};
    p.tileX = tileX;
    p.tileY = tileY;
    // A name of 32 bytes or more fills the field and keeps no terminator.
    std::memcpy(p.destName, destName, strnlen(destName, kLevelNameBytes));
    p.destX = destX;
    p.destY = destY;
    p.destAngle = destAngle;
    p.fade = fade;
    return p;
}

inline SceneEvent FixtureEvent(uint16_t tick, uint8_t opcode, uint32_t p1 = 0, uint32_t p2 = 0,
                               uint32_t p3 = 0, uint8_t flag = 0) {
    SceneEvent ev{};
    ev.tick = tick;
    ev.opcode = opcode;
    ev.flag = flag;
    ev.p1 = p1;
    ev.p2 = p2;
    ev.p3 = p3;
    return ev;
}

inline SceneMessage FixtureMessage(const char* text) {
    SceneMessage m{};
    std::memcpy(m.text, text, strnlen(text, kMessageBytes));
    return m;
}

// A level at every capacity: 32 sprites, 16 portals, 128 events and 32 messages, all valid.
inline LevelFixture FullLevelFixture() {
    LevelFixture level;
    level.sceneFlags = kSceneAutoplay;
    for (int32_t i = 0; i < kMaxSprites; ++i) {
        level.sprites.push_back(FixtureSprite(100 + 50 * i, 1000 + i, static_cast<uint32_t>(i % 16),
                                              0x8000 + 0x1000 * i));
    }
    for (int32_t i = 0; i < kMaxPortals; ++i) {
        const auto column = static_cast<uint8_t>(4 + i);
        char name[16];
        std::snprintf(name, sizeof(name), "level%02d.dat", static_cast<int>(i));
        level.AddPortal(FixturePortal(column, 20, name, 2, 3, 128, i % 2));
    }
    for (int32_t i = 0; i < kMaxMessages; ++i) {
        char text[32];
        std::snprintf(text, sizeof(text), i % 2 ? "sound%02d.wav" : "Caption %d\nline two",
                      static_cast<int>(i));
        level.messages.push_back(FixtureMessage(text));
    }
    const uint8_t ops[] = {1 /*wait*/, 2 /*move*/,  3 /*turn*/, 4 /*caption*/,
                           5 /*hide*/, 6 /*sound*/, 7 /*fade*/};
    for (int32_t i = 0; i + 1 < kMaxEvents; ++i) {
        const uint8_t op = ops[i % 7];
        const auto tick = static_cast<uint16_t>(10 * i);
        switch (op) {
        case 1: level.events.push_back(FixtureEvent(tick, op, 5)); break;
        case 2: level.events.push_back(FixtureEvent(tick, op, 300, 400, 20)); break;
        case 3: level.events.push_back(FixtureEvent(tick, op, 256, 10)); break;
        case 4:
            level.events.push_back(FixtureEvent(tick, op, static_cast<uint32_t>(i % 16) * 2, 60));
            break;
        case 6: level.events.push_back(FixtureEvent(tick, op, 1, 0, 0, 1)); break;
        case 7: level.events.push_back(FixtureEvent(tick, op, 8, 16)); break;
        default: level.events.push_back(FixtureEvent(tick, op)); break;
        }
    }
    level.events.push_back(FixtureEvent(10 * kMaxEvents, 0 /*end*/));
    return level;
}

// The bytes of a texture pack whose slot k holds texels base + k * 65536 + i.
inline std::vector<uint8_t> TexturePackBytes(uint16_t count, uint32_t base = 0x00102030u,
                                             uint16_t version = 1, uint32_t slotsWritten = ~0u) {
    const uint32_t slots = slotsWritten == ~0u ? count : slotsWritten;
    std::vector<uint8_t> out = {'T',
                                'K',
                                'T',
                                'X',
                                static_cast<uint8_t>(version),
                                static_cast<uint8_t>(version >> 8),
                                static_cast<uint8_t>(count),
                                static_cast<uint8_t>(count >> 8)};
    out.reserve(8 + size_t{slots} * 65536);
    for (uint32_t k = 0; k < slots; ++k) {
        for (uint32_t i = 0; i < 16384; ++i) {
            const uint32_t v = base + k * 65536 + i;
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    return out;
}

// A fresh directory that is the working directory for the object's lifetime.
class ScopedTempDir {
public:
    ScopedTempDir() {
        previous_ = std::filesystem::current_path();
        // create_directory reports whether it made the directory, so a name that is
        // taken already is passed over, as mkdtemp would.
        std::random_device seed;
        std::mt19937_64 pick(seed());
        for (int attempt = 0; path_.empty(); ++attempt) {
            if (attempt == 100) std::abort();
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() /
                ("taruk-" + std::to_string(pick() % 1000000000u));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
        }
        std::filesystem::current_path(path_);
    }
    ~ScopedTempDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Writes bytes to a path relative to the working directory, creating its directories.
inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

// ./assets/<name>
inline void WriteLevelFixture(const LevelFixture& level, const std::string& name) {
    WriteFileBytes(std::filesystem::path("assets") / name, level.Bytes());
}
