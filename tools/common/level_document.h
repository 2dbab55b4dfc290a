// SPDX-License-Identifier: MIT
// A level file as a LevelDocument: every byte of it, including what the loader ignores,
// and the conversions between that record and the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/level_file.h"

// A level file as stored, including what the loader ignores (the fields a version
// does not read, reserved fields, bytes after a name's terminator), so that decoding
// and encoding give back the same bytes.
struct LevelDocument {
    uint16_t version = 4;
    uint16_t width = kMapSize;
    uint16_t height = kMapSize;
    uint16_t startX = 0;
    uint16_t startY = 0;
    uint16_t startAngle = 0;
    uint32_t ceilingColour = 0x383838;
    uint32_t floorColour = 0x222222;
    uint16_t sceneFlags = 0;        // the field at offset 32; read by the game in version 4
    uint16_t portalCountField = 0;  // stored in version 1, where no portals are read
    uint16_t eventCountField = 0;   // stored before version 4, where no scene is read
    uint16_t messageCountField = 0; // likewise
    uint32_t reserved = 0;
    uint8_t tiles[kTileCount] = {};
    std::vector<SpriteRecord> sprites;
    std::vector<PortalRecord> portals;
    std::vector<SceneEvent> events;
    std::vector<SceneMessage> messages;
};

// Splits a file into its records: it needs the magic, a version 1..4 and a size that
// matches the counts. No other rule is checked (that is the loader's job), so a file
// the game rejects can still be shown and fixed.
bool DecodeLevel(const uint8_t* data, size_t size, LevelDocument& doc, std::string& error);
std::vector<uint8_t> EncodeLevel(const LevelDocument& doc);
