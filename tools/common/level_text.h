// The level source format of taruk-level: a level file's every byte as readable text
// (header fields, the tile map as 32 rows of characters, sprites, portals, scene events
// by opcode name, messages), the conversions between that text, a LevelDocument and
// the file's bytes, and the wording of the loader's rule codes. docs/level-format.md
// describes the text.
#pragma once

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

std::string PrintLevelText(const LevelDocument& doc);
// Errors read "LINE: what is wrong" with the 1-based line number.
bool ParseLevelText(const std::string& text, LevelDocument& doc, std::string& error);

// "sprite 3: texture 16 is above 15": the rule a loader check names, in words.
std::string DescribeLevelCheck(const LevelCheck& check);
std::string DescribeTexturePackCheck(const TexturePackCheck& check);
