// SPDX-License-Identifier: MIT
// The checked parse of a level file and the texture-pack reader, over a byte source.
// Opening the file and installing the result are the loader's (level_loader.cpp,
// texture_pack.cpp).
#include "world/level_file.h"

#include <bit>
#include <cstring>

#include "engine/fixed.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

// The packed records are the file's little-endian layout, so they are read straight
// into the staging tables.
static_assert(std::endian::native == std::endian::little, "level records are read as stored");

// A non-null file decides where the size comes from; otherwise it is the size field, which is
// separate from the length that limits SourceReadExact, so the two may differ for a source in
// memory.
bool SourceSize(const ByteSource& source, uint64_t& size) {
    if (source.file != nullptr) return platform::FileSize(*source.file, size);
    size = source.size;
    return true;
}

bool SourceReadExact(ByteSource& source, void* out, size_t n) {
    // Tables without records ask for zero bytes, and that must succeed without touching the
    // source, even at its end.
    if (n == 0) return true;
    if (source.file != nullptr) {
        int64_t got = platform::FileRead(*source.file, out, n);
        // Fewer bytes than asked for is a failure. The sign is tested first because a negative
        // result cast to unsigned would become a huge count.
        return got >= 0 && static_cast<uint64_t>(got) == n;
    }
    // The space left is found by subtraction, since offset + n could wrap around; the first test
    // keeps the subtraction itself from wrapping.
    if (source.offset > source.length || source.length - source.offset < n) {
        // A failed read uses up the source, so a later read of one byte or more fails as well
        // instead of picking up the tail.
        source.offset = source.length;
        return false;
    }
    std::memcpy(out, source.data + source.offset, n);
    source.offset += n;
    return true;
}

// Fields are picked out by byte offset rather than by copying a struct, because the 32-bit fields
// sit at 18, 22 and 34, where a compiler would normally insert padding. No value is judged here;
// that is CheckHeader's work.
void DecodeLevelHeader(const uint8_t (&b)[kLevelHeaderBytes], LevelHeader& h) {
    std::memcpy(h.magic, b, 4);
    h.version = fx::LoadU16(b + 4);
    h.width = fx::LoadU16(b + 6);
    h.height = fx::LoadU16(b + 8);
    h.startX = fx::LoadU16(b + 10);
    h.startY = fx::LoadU16(b + 12);
    h.startAngle = fx::LoadU16(b + 14);
    h.spriteCount = fx::LoadU16(b + 16);
    h.ceilingColour = fx::LoadU32(b + 18);
    h.floorColour = fx::LoadU32(b + 22);
    h.portalCount = fx::LoadU16(b + 26);
    h.eventCount = fx::LoadU16(b + 28);
    h.messageCount = fx::LoadU16(b + 30);
    h.sceneFlags = fx::LoadU16(b + 32);
    h.reserved = fx::LoadU32(b + 34);
}

// The exact reverse of DecodeLevelHeader: an offset changed in one must be changed in the other,
// or written headers no longer read back.
void EncodeLevelHeader(const LevelHeader& h, uint8_t (&b)[kLevelHeaderBytes]) {
    std::memcpy(b, h.magic, 4);
    fx::StoreU16(b + 4, h.version);
    fx::StoreU16(b + 6, h.width);
    fx::StoreU16(b + 8, h.height);
    fx::StoreU16(b + 10, h.startX);
    fx::StoreU16(b + 12, h.startY);
    fx::StoreU16(b + 14, h.startAngle);
    fx::StoreU16(b + 16, h.spriteCount);
    fx::StoreU32(b + 18, h.ceilingColour);
    fx::StoreU32(b + 22, h.floorColour);
    fx::StoreU16(b + 26, h.portalCount);
    fx::StoreU16(b + 28, h.eventCount);
    fx::StoreU16(b + 30, h.messageCount);
    fx::StoreU16(b + 32, h.sceneFlags);
    fx::StoreU32(b + 34, h.reserved);
}

namespace {

// An index of -1 means that the error concerns no single record or tile. What value and expected
// hold depends on the error, as some callers put a tile index in expected.
LevelCheck Fail(LevelError error, int32_t index = -1, uint64_t value = 0, uint64_t expected = 0) {
    LevelCheck c;
    c.error = error;
    c.index = index;
    c.value = value;
    c.expected = expected;
    return c;
}

uint64_t MagicValue(const uint8_t* m) {
    return fx::LoadU32(m);
}

// A closed door is not in the list, so neither a portal nor the arriving camera can be placed on
// one.
bool IsStandingTile(uint32_t code) {
    return code == TileEmpty || code == TileDoorOpen || code == TilePortal;
}

// Sign-extended, so a negative field prints as itself.
uint64_t AsSigned(int32_t v) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

} // namespace

namespace {

// The record counts the header declares, each within its table's capacity.
struct RecordCounts {
    // The zero defaults matter: CheckHeader leaves events, messages and flags alone for versions
    // without scenes, and the later steps then handle empty tables.
    uint32_t sprites = 0;
    uint32_t portals = 0;
    uint32_t events = 0;
    uint32_t messages = 0;
    uint32_t flags = 0;
};

bool Failed(const LevelCheck& c) {
    return c.error != LevelError::None;
}

// Step 1: the header, read and decoded.
LevelCheck ReadHeader(ByteSource& source, LevelHeader& h) {
    uint8_t raw[kLevelHeaderBytes];
    if (!SourceReadExact(source, raw, sizeof(raw))) {
        uint64_t size = 0;
        // When the size cannot be found either, the error reports 0 bytes.
        bool known = SourceSize(source, size);
        return Fail(LevelError::ShortHeader, -1, known ? size : 0, kLevelHeaderBytes);
    }
    DecodeLevelHeader(raw, h);
    return LevelCheck{};
}

// Step 2: the header's fields, and the record counts its version declares.
LevelCheck CheckHeader(const LevelHeader& h, RecordCounts& n) {
    // Magic and version are judged before the rest because the version decides which of the later
    // fields mean anything.
    if (std::memcmp(h.magic, kLevelMagic, 4) != 0) {
        return Fail(LevelError::BadMagic, -1, MagicValue(h.magic));
    }
    if (h.version < 1 || h.version > kLevelMaxVersion) {
        return Fail(LevelError::BadVersion, -1, h.version);
    }
    if (h.width != kMapSize) return Fail(LevelError::BadWidth, -1, h.width);
    if (h.height != kMapSize) return Fail(LevelError::BadHeight, -1, h.height);
    // The start pose is in whole tiles and unsigned, so only the upper end needs a test.
    if (h.startX >= kMapSize) return Fail(LevelError::BadStartX, -1, h.startX);
    if (h.startY >= kMapSize) return Fail(LevelError::BadStartY, -1, h.startY);
    if (h.startAngle > kMaxAngle) return Fail(LevelError::BadStartAngle, -1, h.startAngle);
    // These limits must hold before ReadRecords runs, which fills the fixed staging tables by
    // these counts without testing them again.
    if (h.spriteCount > kMaxSprites) return Fail(LevelError::TooManySprites, -1, h.spriteCount);
    n.sprites = h.spriteCount;
    // In older versions the field is ignored whatever it holds, so a stray number there neither
    // fails the level nor adds to the expected size.
    n.portals = h.version < kLevelPortalVersion ? 0u : h.portalCount;
    if (n.portals > kMaxPortals) return Fail(LevelError::TooManyPortals, -1, n.portals);
    if (h.version >= kLevelSceneVersion) {
        n.events = h.eventCount;
        if (n.events > kMaxEvents) return Fail(LevelError::TooManyEvents, -1, n.events);
        n.messages = h.messageCount;
        if (n.messages > kMaxMessages) return Fail(LevelError::TooManyMessages, -1, n.messages);
        n.flags = h.sceneFlags;
    }
    return LevelCheck{};
}

// Step 3: the file's size is exactly the header's and the records'. The whole 64-bit
// size is compared: a file 4 GiB longer than a valid one is not valid.
LevelCheck CheckSize(ByteSource& source, const RecordCounts& n) {
    // The counts are already capped, so the sum stays small. The record sizes are those of the
    // structs in memory, which therefore have to match the file byte for byte.
    const uint64_t expected = kLevelFixedBytes + sizeof(SpriteRecord) * n.sprites +
                              sizeof(PortalRecord) * n.portals + sizeof(SceneEvent) * n.events +
                              sizeof(SceneMessage) * n.messages;
    uint64_t size = 0;
    if (!SourceSize(source, size)) return Fail(LevelError::SizeUnknown);
    if (size != expected) return Fail(LevelError::SizeMismatch, -1, size, expected);
    return LevelCheck{};
}

// Step 4: the tiles and the records into the staging tables.
LevelCheck ReadRecords(ByteSource& source, LoaderStaging& st, const RecordCounts& n) {
    // The order of the reads is the order of the tables in the file: tiles, sprites, portals,
    // events, messages. Nothing seeks, so swapping two of them would fill both with the wrong
    // bytes.
    if (!SourceReadExact(source, st.tiles, kTileCount)) return Fail(LevelError::ShortTiles);
    if (!SourceReadExact(source, st.sprites, sizeof(SpriteRecord) * n.sprites)) {
        return Fail(LevelError::ShortSprites);
    }
    if (!SourceReadExact(source, st.portals, sizeof(PortalRecord) * n.portals)) {
        return Fail(LevelError::ShortPortals);
    }
    if (!SourceReadExact(source, st.stagingEvents, sizeof(SceneEvent) * n.events)) {
        return Fail(LevelError::ShortEvents);
    }
    if (!SourceReadExact(source, st.stagingMessages, sizeof(SceneMessage) * n.messages)) {
        return Fail(LevelError::ShortMessages);
    }
    return LevelCheck{};
}

// Step 6: every tile code is one the program knows.
LevelCheck CheckTileCodes(const LoaderStaging& st) {
    for (int32_t i = 0; i < kTileCount; ++i) {
        // The index reported is the tile's place in the map counted row by row, not a column or a
        // row.
        if (st.tiles[i] > kMaxTileCode) return Fail(LevelError::TileCode, i, st.tiles[i]);
    }
    return LevelCheck{};
}

// Step 7: the sprites, their positions first converted from version 1's units.
LevelCheck CheckSprites(LoaderStaging& st, uint32_t version, uint32_t sprites) {
    for (uint32_t i = 0; i < sprites; ++i) {
        SpriteRecord& s = st.sprites[i];
        const int32_t n = static_cast<int32_t>(i);
        // The shift changes the staged record itself, so this step may run only once for each
        // read. It has to come before the range tests, which are in the newer units; a negative
        // position stays negative and is refused there.
        if (version == 1) {
            s.x = fx::Sar(s.x, kVersion1PositionShift);
            s.y = fx::Sar(s.y, kVersion1PositionShift);
        }
        if (s.x < 0 || static_cast<uint32_t>(s.x) > kMaxPosition) {
            return Fail(LevelError::SpriteX, n, AsSigned(s.x));
        }
        if (s.y < 0 || static_cast<uint32_t>(s.y) > kMaxPosition) {
            return Fail(LevelError::SpriteY, n, AsSigned(s.y));
        }
        if (s.texture > kMaxTileCode) return Fail(LevelError::SpriteTexture, n, s.texture);
        if (s.scale < 0 || s.scale > kMaxScale) {
            return Fail(LevelError::SpriteScale, n, AsSigned(s.scale));
        }
    }
    return LevelCheck{};
}

// Step 8: the portals, each on its own standing tile, and every portal tile owned by
// one. owner[tile] = the portal standing there.
LevelCheck CheckPortals(const LoaderStaging& st, uint32_t portals) {
    // An int8_t holds portal numbers up to 127, so kMaxPortals must not go beyond 128. The memset
    // gives every entry the value -1, meaning no portal.
    int8_t owner[kTileCount];
    std::memset(owner, -1, sizeof(owner));
    for (uint32_t i = 0; i < portals; ++i) {
        const PortalRecord& p = st.portals[i];
        const int32_t n = static_cast<int32_t>(i);
        // Both tile coordinates are tested before they are combined into an index into tiles and
        // owner.
        if (p.tileX >= kMapSize) return Fail(LevelError::PortalTileX, n, p.tileX);
        if (p.tileY >= kMapSize) return Fail(LevelError::PortalTileY, n, p.tileY);
        if (p.destX >= kMapSize) return Fail(LevelError::PortalDestX, n, p.destX);
        if (p.destY >= kMapSize) return Fail(LevelError::PortalDestY, n, p.destY);
        if (p.destAngle > kMaxAngle) return Fail(LevelError::PortalDestAngle, n, p.destAngle);
        if (p.fade > kMaxPortalFade) return Fail(LevelError::PortalFade, n, p.fade);
        if (!IsValidAssetName(p.destName, kLevelNameBytes, ".dat")) {
            return Fail(LevelError::PortalName, n);
        }
        // Tiles are stored row after row: tileX 3 and tileY 2 give 2 * kMapSize + 3.
        const int32_t tile = p.tileY * kMapSize + p.tileX;
        if (!IsStandingTile(st.tiles[tile])) {
            return Fail(LevelError::PortalTile, n, st.tiles[tile], static_cast<uint64_t>(tile));
        }
        if (owner[tile] >= 0) {
            // The index names the second portal, value the one that already holds the tile, and
            // expected carries the tile's index.
            return Fail(LevelError::PortalDuplicate, n, static_cast<uint64_t>(owner[tile]),
                        static_cast<uint64_t>(tile));
        }
        owner[tile] = static_cast<int8_t>(i);
    }
    for (int32_t i = 0; i < kTileCount; ++i) {
        // The rule runs one way only: a portal may stand on an empty tile or an open door, but a
        // portal tile without a portal record is refused.
        if (st.tiles[i] == TilePortal && owner[i] < 0) {
            return Fail(LevelError::UnlinkedPortalTile, i);
        }
    }
    return LevelCheck{};
}

// Step 9: where the camera arrives (the header's start pose unless the caller gives
// one) is a standing tile of the map.
LevelCheck CheckArrival(const LevelHeader& h, const LoaderStaging& st, uint32_t destX,
                        uint32_t destY, uint32_t destAngle, StagedLevel& level) {
    uint32_t column = destX;
    uint32_t row = destY;
    uint32_t angle = destAngle;
    // Only destX is compared with the marker; when it matches, destY and destAngle are ignored.
    if (destX == kUseStartPose) {
        column = h.startX;
        row = h.startY;
        angle = h.startAngle;
    }
    // The header's pose has passed these limits in CheckHeader, but a pose given by the caller is
    // tested here for the first time, before it is used as an index.
    if (column >= kMapSize) return Fail(LevelError::ArrivalColumn, -1, column);
    if (row >= kMapSize) return Fail(LevelError::ArrivalRow, -1, row);
    if (angle > kMaxAngle) return Fail(LevelError::ArrivalAngle, -1, angle);
    const uint32_t arrival = row * kMapSize + column;
    if (!IsStandingTile(st.tiles[arrival])) {
        return Fail(LevelError::ArrivalTile, -1, st.tiles[arrival], arrival);
    }
    level.arrivalColumn = column;
    level.arrivalRow = row;
    level.arrivalAngle = angle;
    return LevelCheck{};
}

} // namespace

// Each step runs only if all before it passed, so the first failure is the one returned. The
// staging tables and level.header may already be overwritten by then, while the other fields of
// level are filled in only on success; after a failure the caller must use neither.
LevelCheck ParseLevel(ByteSource& source, LoaderStaging& st, uint32_t destX, uint32_t destY,
                      uint32_t destAngle, StagedLevel& level) {
    LevelHeader& h = level.header;
    RecordCounts n;
    LevelCheck c = ReadHeader(source, h);
    if (!Failed(c)) c = CheckHeader(h, n);
    if (!Failed(c)) c = CheckSize(source, n);
    if (!Failed(c)) c = ReadRecords(source, st, n);
    // Step 5: the scene sees the staged map before the tile-code rule.
    if (!Failed(c)) {
        // Needs the counts capped by CheckHeader and the tables filled by ReadRecords. For a level
        // with several faults the place in this chain decides which error is reported, so moving a
        // step changes the message.
        c = CheckScene(st.stagingEvents, st.stagingMessages, n.events, n.messages, n.flags,
                       st.tiles, n.portals);
    }
    if (!Failed(c)) c = CheckTileCodes(st);
    if (!Failed(c)) c = CheckSprites(st, h.version, n.sprites);
    if (!Failed(c)) c = CheckPortals(st, n.portals);
    if (!Failed(c)) c = CheckArrival(h, st, destX, destY, destAngle, level);
    if (Failed(c)) return c;
    level.spriteCount = n.sprites;
    level.portalCount = n.portals;
    level.eventCount = n.events;
    level.messageCount = n.messages;
    level.sceneFlags = n.flags;
    return LevelCheck{};
}

// The answer is given at the terminator, which must lie within maxBytes; until then each character
// is tested. The extension must be passed in lower case, because only the name's letters are
// folded.
uint32_t IsValidAssetName(const char* name, int32_t maxBytes, const char* extension) {
    const size_t extensionLength = std::strlen(extension);
    for (int32_t i = 0; i < maxBytes; ++i) {
        const uint8_t c = static_cast<uint8_t>(name[i]);
        if (c == 0) {
            // The second test also keeps tail from pointing before the start of name.
            if (i < kMinAssetNameChars || static_cast<size_t>(i) < extensionLength) return 0;
            // For "map.dat" the terminator is at i = 7 and the extension has 4 characters, so tail
            // starts at index 3, the dot.
            const char* tail = name + i - extensionLength;
            for (size_t k = 0; k < extensionLength; ++k) {
                char a = tail[k];
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                if (a != extension[k]) return 0;
            }
            return 1;
        }
        // Only printable ASCII passes, so accented letters in UTF-8 are refused along with control
        // characters.
        if (c < 0x20 || c >= 0x7F) return 0;
        // Slashes and the colon are in the list, so a name cannot carry a folder or a drive.
        // strchr would also find the terminator, but c is not 0 here.
        if (std::strchr("\\/:*?\"<>|", c) != nullptr) return 0;
    }
    // No terminator was found in maxBytes, so a field filled to its last byte is refused.
    return 0;
}

// Reads magic, version and slot count in file order, then compares the total size before any texel
// is read. The first failure returns at once with its error, and count is left as the caller had
// it.
TexturePackCheck ReadTexturePack(ByteSource& source,
                                 uint32_t (&staging)[kTextureSlots][kTexelsPerTexture],
                                 uint32_t& count) {
    TexturePackCheck c;
    uint8_t magic[4];
    if (!SourceReadExact(source, magic, 4)) {
        c.error = TexturePackError::ShortMagic;
        return c;
    }
    if (std::memcmp(magic, kTexturePackMagic, 4) != 0) {
        c.error = TexturePackError::BadMagic;
        c.value = MagicValue(magic);
        return c;
    }
    uint8_t field[2];
    if (!SourceReadExact(source, field, 2)) {
        c.error = TexturePackError::ShortVersion;
        return c;
    }
    const uint32_t version = fx::LoadU16(field);
    if (version != kTexturePackVersion) {
        c.error = TexturePackError::BadVersion;
        c.value = version;
        return c;
    }
    if (!SourceReadExact(source, field, 2)) {
        c.error = TexturePackError::ShortCount;
        return c;
    }
    const uint32_t slots = fx::LoadU16(field);
    // This limit keeps the single large read below within the staging array.
    if (slots < 1 || slots > static_cast<uint32_t>(kTextureSlots)) {
        c.error = TexturePackError::BadCount;
        c.value = slots;
        return c;
    }
    // The first factor is widened to 64 bits so that the product is not worked out in a narrower
    // type before the comparison.
    const uint64_t expected = kTexturePackHeaderBytes + uint64_t{kTextureBytes} * slots;
    uint64_t size = 0;
    if (!SourceSize(source, size)) {
        c.error = TexturePackError::SizeUnknown;
        return c;
    }
    if (size != expected) {
        c.error = TexturePackError::SizeMismatch;
        c.value = size;
        c.expected = expected;
        return c;
    }
    // The rows of staging lie next to each other, so one read fills the first slots textures and
    // leaves the later ones untouched. A read that fails may have overwritten part of them.
    if (!SourceReadExact(source, staging, size_t{kTextureBytes} * slots)) {
        c.error = TexturePackError::ShortTexels;
        return c;
    }
    // Set last, so a changed count always stands for a pack that was read completely.
    count = slots;
    return c;
}
