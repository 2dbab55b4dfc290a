// SPDX-License-Identifier: MIT
// The level file and texture pack formats as the loader reads them: a byte source
// (an open file or a buffer in memory), the checked parse of a level into the
// loader's staging tables, the texture-pack reader, and the codes naming the rule a
// file breaks. The game only asks whether a file passed; the tools print the rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "platform/platform.h"
#include "world/loader_staging.h"

constexpr uint32_t kLevelHeaderBytes = 38;
constexpr uint32_t kLevelFixedBytes = kLevelHeaderBytes + kTileCount; // 1062: header + tile map
constexpr char kLevelMagic[4] = {'T', 'K', 'L', 'V'};
constexpr uint32_t kLevelMaxVersion = 4;
constexpr uint32_t kLevelPortalVersion = 2;                  // first version that carries portals
constexpr uint32_t kLevelSceneVersion = 4;                   // first version that carries a scene
constexpr uint32_t kMaxPosition = kMapSize * kTileUnits - 1; // 2047
constexpr uint32_t kMaxAngle = kAngles - 1;
constexpr uint32_t kMaxTileCode = 15;
constexpr int32_t kMaxScale = 0x100000; // 16.0 in Fixed16
constexpr int32_t kMaxResolvedPathChars = 258;
constexpr int32_t kSoundNameBytes = 64;        // a sound name is examined over at most 64 bytes
constexpr int32_t kMinAssetNameChars = 5;      // the shortest level or sound name: "a.dat"
constexpr int32_t kVersion1PositionShift = 16; // version 1 stores sprite positions as Fixed16
constexpr uint32_t kMaxPortalFade = 1;         // a portal's fade flag: 0 at once, 1 faded

constexpr char kTexturePackMagic[4] = {'T', 'K', 'T', 'X'};
constexpr uint32_t kTexturePackVersion = 1;
constexpr uint32_t kTexturePackHeaderBytes = 8;
constexpr uint32_t kTextureBytes = kTexelsPerTexture * 4; // 65536
// A pack of every slot: the most a pack file the game accepts can hold.
constexpr uint32_t kLargestTexturePackBytes =
    kTexturePackHeaderBytes + kTextureBytes * static_cast<uint32_t>(kTextureSlots);

// Where the loader's reads come from: an open file, or a buffer in memory (the tools
// and the fuzzers). `size` is what a measurement reports; for a buffer it normally
// equals `length`, and a smaller `length` stands for a file that shrank after it was
// measured.
struct ByteSource {
    const platform::File* file = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;
    uint64_t size = 0;
    size_t offset = 0;
};

inline ByteSource FileSource(const platform::File& file) {
    ByteSource s;
    s.file = &file;
    return s;
}
inline ByteSource MemorySource(const uint8_t* data, size_t length) {
    ByteSource s;
    s.data = data;
    s.length = length;
    s.size = length;
    return s;
}

bool SourceSize(const ByteSource& source, uint64_t& size);
// True when exactly n bytes arrived; a short or failed read gives false.
bool SourceReadExact(ByteSource& source, void* out, size_t n);

// The rule a level file breaks, in the order the loader checks them. The comment
// says what LevelCheck's index, value and expected hold for each.
enum class LevelError : uint8_t {
    None,
    PathTooLong,     // value: resolved length
    OpenFailed,      //
    ShortHeader,     // value: bytes delivered (unknown for a failed read)
    BadMagic,        // value: the four bytes, first byte lowest
    BadVersion,      // value: version
    BadWidth,        // value: width
    BadHeight,       // value: height
    BadStartX,       // value
    BadStartY,       // value
    BadStartAngle,   // value
    TooManySprites,  // value: count
    TooManyPortals,  // value: count
    TooManyEvents,   // value: count
    TooManyMessages, // value: count
    SizeMismatch,    // value: file size, expected: size the counts need
    SizeUnknown,     //
    ShortTiles,      // the reads of step 12 that fell short
    ShortSprites,
    ShortPortals,
    ShortEvents,
    ShortMessages,
    Scene,         // LevelCheck.scene says which scene rule
    TileCode,      // index: tile index, value: code
    SpriteX,       // index: sprite, value: x (after the version-1 shift), as signed
    SpriteY,       // index: sprite, value: y, as signed
    SpriteTexture, // index: sprite, value: texture
    SpriteScale,   // index: sprite, value: scale, as signed
    PortalTileX,   // index: portal, value
    PortalTileY,
    PortalDestX,
    PortalDestY,
    PortalDestAngle,
    PortalFade,
    PortalName,         // index: portal
    PortalTile,         // index: portal, value: tile code, expected: tile index
    PortalDuplicate,    // index: portal, value: earlier portal, expected: tile index
    UnlinkedPortalTile, // index: tile index
    ArrivalColumn,      // value
    ArrivalRow,         // value
    ArrivalAngle,       // value
    ArrivalTile,        // value: tile code, expected: tile index
};

// The scene rule broken (LevelError::Scene), in the validator's order.
enum class SceneError : uint8_t {
    None,
    TooManyEvents,       // value: count
    TooManyMessages,     // value: count
    BadFlags,            // value: flags
    MessageUnterminated, // index: message
    MessageByte,         // index: message, value: byte, expected: its offset
    TickOrder,           // index: event, value: tick, expected: previous tick
    BadOpcode,           // index: event, value: opcode
    BadFlag,             // index: event, value: flag, expected: largest allowed
    WaitTicks,           // index: event, value: p1
    MoveX,               // index: event, value: p1
    MoveY,               // index: event, value: p2
    MoveTile,            // index: event, value: tile code, expected: tile index
    MoveTicks,           // index: event, value: p3
    TurnAngle,           // index: event, value: p1
    TurnTicks,           // index: event, value: p2
    CaptionSlot,         // index: event, value: p1, expected: messageCount
    CaptionTicks,        // index: event, value: p2
    SoundSlot,           // index: event, value: p1, expected: messageCount
    SoundName,           // index: event, value: p1 (the message slot)
    FadeLevel,           // index: event, value: p1
    FadeTicks,           // index: event, value: p2
    PortalIndex,         // index: event, value: p1, expected: portalCount
    EndNotLast,          // index: event
    TickOverflow,        // index: event, value: tick + duration
    LastNotEnd,          // index: last event, value: its opcode
};

struct LevelCheck {
    LevelError error = LevelError::None;
    SceneError scene = SceneError::None;
    int32_t index = -1;
    uint64_t value = 0;
    uint64_t expected = 0;
};

// The header as stored, and what the loader takes from it once every check passed.
struct LevelHeader {
    uint8_t magic[4] = {};
    uint16_t version = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t startX = 0;
    uint16_t startY = 0;
    uint16_t startAngle = 0;
    uint16_t spriteCount = 0;
    uint32_t ceilingColour = 0;
    uint32_t floorColour = 0;
    uint16_t portalCount = 0;
    uint16_t eventCount = 0;
    uint16_t messageCount = 0;
    uint16_t sceneFlags = 0;
    uint32_t reserved = 0;
};

struct StagedLevel {
    LevelHeader header;
    uint32_t spriteCount = 0;
    uint32_t portalCount = 0;
    uint32_t eventCount = 0;
    uint32_t messageCount = 0;
    uint32_t sceneFlags = 0;
    uint32_t arrivalColumn = 0;
    uint32_t arrivalRow = 0;
    uint32_t arrivalAngle = 0;
};

// The header's 38 bytes and its fields, both ways; every field is kept as stored.
void DecodeLevelHeader(const uint8_t (&bytes)[kLevelHeaderBytes], LevelHeader& header);
void EncodeLevelHeader(const LevelHeader& header, uint8_t (&bytes)[kLevelHeaderBytes]);

// Every check of a level after the file is open: the header, the size, the six reads,
// the scene, the tiles, sprites and portals, and the arrival pose (destX = kUseStartPose
// takes the header's start pose). The records land in `staging` (version-1 sprite
// positions already shifted); nothing else is written.
LevelCheck ParseLevel(ByteSource& source, LoaderStaging& staging, uint32_t destX, uint32_t destY,
                      uint32_t destAngle, StagedLevel& level);

// The rule shared by level and sound names: printable single-byte characters without
// \ / : * ? " < > |, at least 5 of them, ending in `extension` (".dat") in any letter
// case, and a terminating zero within the first maxBytes bytes.
uint32_t IsValidAssetName(const char* name, int32_t maxBytes, const char* extension);

enum class TexturePackError : uint8_t {
    None,
    OpenFailed,
    ShortMagic,
    BadMagic, // value: the four bytes, first byte lowest
    ShortVersion,
    BadVersion, // value
    ShortCount,
    BadCount,     // value
    SizeMismatch, // value: file size, expected: 8 + count * 65536
    SizeUnknown,
    ShortTexels,
};

struct TexturePackCheck {
    TexturePackError error = TexturePackError::None;
    uint64_t value = 0;
    uint64_t expected = 0;
};

// Reads and checks a pack into `staging`; `count` is the number of slots it holds.
// No texture slot is touched here.
TexturePackCheck ReadTexturePack(ByteSource& source,
                                 uint32_t (&staging)[kTextureSlots][kTexelsPerTexture],
                                 uint32_t& count);
