// SPDX-License-Identifier: MIT
// A level file's bytes to a LevelDocument and back: the header, the tile map and the
// record arrays a version carries, with the fields a version ignores kept as stored.
#include "common/level_document.h"

#include <cinttypes>
#include <cstring>

#include "common/level_text_shared.h"

using level_text::Format;
using level_text::HasPortals;
using level_text::HasScene;

// Splits a level file's bytes into a LevelDocument and joins one back into bytes. Both directions
// walk the same layout: header, tiles, sprites, portals, events, messages, where the version
// decides whether the last three are there. Decoding checks length, magic and version before it
// trusts the counts, and compares the total size before it copies a record. Counts that a version
// does not use travel in separate fields, so that encoding can put them back.
bool DecodeLevel(const uint8_t* data, size_t size, LevelDocument& doc, std::string& error) {
    if (size < kLevelHeaderBytes) {
        error = Format("the file has %zu bytes, fewer than the %u of a level header", size,
                       kLevelHeaderBytes);
        return false;
    }
    uint8_t raw[kLevelHeaderBytes];
    std::memcpy(raw, data, sizeof(raw));
    LevelHeader h;
    DecodeLevelHeader(raw, h);
    if (std::memcmp(h.magic, kLevelMagic, 4) != 0) {
        error = "not a level file: it does not begin with \"TKLV\"";
        return false;
    }
    // The version is checked before the counts are used, because it decides which record arrays
    // the file has.
    if (h.version < 1 || h.version > kLevelMaxVersion) {
        error = Format("version %u is not 1..%u, so the layout of the file is unknown", h.version,
                       kLevelMaxVersion);
        return false;
    }
    // From here on the caller's document is replaced; a wrong size below still returns false, with
    // the header fields set and the record lists empty.
    doc = LevelDocument{};
    doc.version = h.version;
    doc.width = h.width;
    doc.height = h.height;
    doc.startX = h.startX;
    doc.startY = h.startY;
    doc.startAngle = h.startAngle;
    doc.ceilingColour = h.ceilingColour;
    doc.floorColour = h.floorColour;
    doc.sceneFlags = h.sceneFlags;
    doc.reserved = h.reserved;
    const uint32_t sprites = h.spriteCount;
    // A version that does not carry an array counts it as 0, whatever its header field holds.
    const uint32_t portals = HasPortals(h.version) ? h.portalCount : 0;
    const uint32_t events = HasScene(h.version) ? h.eventCount : 0;
    const uint32_t messages = HasScene(h.version) ? h.messageCount : 0;
    // The ignored count is kept as a plain number, for EncodeLevel to write back.
    if (!HasPortals(h.version)) doc.portalCountField = h.portalCount;
    if (!HasScene(h.version)) {
        doc.eventCountField = h.eventCount;
        doc.messageCountField = h.messageCount;
    }
    // The sum is 64 bits wide, so large counts cannot wrap. The size must match exactly: a byte
    // too many is refused like a byte too few, and the copies below rely on this.
    const uint64_t expected = kLevelFixedBytes + uint64_t{sizeof(SpriteRecord)} * sprites +
                              uint64_t{sizeof(PortalRecord)} * portals +
                              uint64_t{sizeof(SceneEvent)} * events +
                              uint64_t{sizeof(SceneMessage)} * messages;
    if (size != expected) {
        error = Format("the file has %zu bytes; its header's counts (%u sprites, %u portals, %u "
                       "events, %u messages) need %" PRIu64,
                       size, sprites, portals, events, messages, expected);
        return false;
    }
    const uint8_t* p = data + kLevelHeaderBytes;
    // Copies the next n bytes and moves on, so the order of the calls below is the order of the
    // file.
    auto take = [&p](void* to, size_t n) {
        if (n != 0) std::memcpy(to, p, n); // an empty vector's data() may be null
        p += n;
    };
    // The lists get their full length first, because take writes straight into their storage.
    doc.sprites.resize(sprites);
    doc.portals.resize(portals);
    doc.events.resize(events);
    doc.messages.resize(messages);
    take(doc.tiles, kTileCount);
    take(doc.sprites.data(), sizeof(SpriteRecord) * sprites);
    take(doc.portals.data(), sizeof(PortalRecord) * portals);
    take(doc.events.data(), sizeof(SceneEvent) * events);
    take(doc.messages.data(), sizeof(SceneMessage) * messages);
    return true;
}

// Sizes the output once from the lists the version carries; portals or events held by a document
// of an older version are left out.
std::vector<uint8_t> EncodeLevel(const LevelDocument& doc) {
    const bool portals = HasPortals(doc.version);
    const bool scene = HasScene(doc.version);
    const size_t spriteBytes = sizeof(SpriteRecord) * doc.sprites.size();
    const size_t portalBytes = portals ? sizeof(PortalRecord) * doc.portals.size() : 0;
    const size_t eventBytes = scene ? sizeof(SceneEvent) * doc.events.size() : 0;
    const size_t messageBytes = scene ? sizeof(SceneMessage) * doc.messages.size() : 0;
    std::vector<uint8_t> out(kLevelFixedBytes + spriteBytes + portalBytes + eventBytes +
                             messageBytes);
    LevelHeader h;
    std::memcpy(h.magic, kLevelMagic, 4);
    h.version = doc.version;
    h.width = doc.width;
    h.height = doc.height;
    h.startX = doc.startX;
    h.startY = doc.startY;
    h.startAngle = doc.startAngle;
    h.spriteCount = static_cast<uint16_t>(doc.sprites.size());
    h.ceilingColour = doc.ceilingColour;
    h.floorColour = doc.floorColour;
    // The reverse of DecodeLevel: the list's length where the version reads the field, otherwise
    // the number that was stored there.
    h.portalCount = portals ? static_cast<uint16_t>(doc.portals.size()) : doc.portalCountField;
    h.eventCount = scene ? static_cast<uint16_t>(doc.events.size()) : doc.eventCountField;
    h.messageCount = scene ? static_cast<uint16_t>(doc.messages.size()) : doc.messageCountField;
    h.sceneFlags = doc.sceneFlags;
    h.reserved = doc.reserved;
    uint8_t header[kLevelHeaderBytes];
    EncodeLevelHeader(h, header);
    std::memcpy(out.data(), header, kLevelHeaderBytes);
    uint8_t* p = out.data() + kLevelHeaderBytes;
    // The counterpart of take; a list left out has a byte count of 0 and does not move the
    // position.
    auto put = [&p](const void* from, size_t n) {
        if (n != 0) std::memcpy(p, from, n);
        p += n;
    };
    put(doc.tiles, kTileCount);
    put(doc.sprites.data(), spriteBytes);
    put(doc.portals.data(), portalBytes);
    put(doc.events.data(), eventBytes);
    put(doc.messages.data(), messageBytes);
    return out;
}
