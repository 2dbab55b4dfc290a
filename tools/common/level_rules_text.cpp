// SPDX-License-Identifier: MIT
// The loader's rule codes in words: one sentence for each level, scene and texture-pack
// rule, naming the record, the value found and the limit it breaks.
#include "common/level_rules_text.h"

#include <cinttypes>
#include <cstdint>

#include "common/level_text_shared.h"
#include "engine/fixed.h"
#include "world/scene_script.h"
#include "world/texture_bank.h"

using level_text::Format;
using level_text::kOpCount;
using level_text::kOpNames;

namespace {

// Prints the low four bytes of `v`, lowest byte first, and ignores the bits above them. 0x58544B54
// is taken as 0x54, 0x4B, 0x54, 0x58 and comes out as "TKTX" in quotes; a zero byte appears as
// \x00, so a damaged magic still makes a readable message.
std::string MagicText(uint64_t v) {
    std::string s = "\"";
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<uint8_t>(v >> (8 * i));
        // The range is tested on the number itself, so the locale has no say in what counts as
        // printable. Space (0x20) is printed as it is, DEL (0x7F) as an escape.
        s += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : Format("\\x%02X", c);
    }
    return s + "\"";
}

// Turns a row-by-row tile index into (column, row): index kMapSize + 2 becomes (2, 1). The index
// is not range-checked, so one past the map would show a row of kMapSize or more.
std::string TileName(uint64_t index) {
    return Format("(%u, %u)", static_cast<unsigned>(index % kMapSize),
                  static_cast<unsigned>(index / kMapSize));
}

// The codes a camera, a portal or a move target may stand on.
std::string StandingCodes() {
    // The move, portal and arrival messages share this list, so they name the same accepted codes.
    // A new standing code has to be added here for all three.
    return Format("%u, %u or %u", TileEmpty, TileDoorOpen, TilePortal);
}

// Undoes the storing of a signed field in the unsigned 64-bit `value`: with all 64 bits set it
// gives -1. The sprite position and scale messages need it to show a negative number as one.
int64_t Signed(uint64_t v) {
    return static_cast<int64_t>(v);
}

// Words the rule in `c.scene`; DescribeLevelCheck calls it for LevelError::Scene. `index` is an
// event number or a message number depending on the rule, `value` is usually what was found, and
// `expected` is a limit, an offset or a tile index, so each case must read them as its rule means
// them.
std::string SceneText(const LevelCheck& c) {
    const int n = c.index;
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.scene) {
    case SceneError::None: return "ok";
    case SceneError::TooManyEvents:
        return Format("scene: eventCount %u is above %d", v, kMaxEvents);
    case SceneError::TooManyMessages:
        return Format("scene: messageCount %u is above %d", v, kMaxMessages);
    case SceneError::BadFlags:
        return Format("header: sceneFlags %u is not 0 or %u", v, kSceneAutoplay);
    case SceneError::MessageUnterminated:
        // One of the kMessageBytes bytes is taken by the terminating zero, hence the limit of one
        // character less.
        return Format("message %d: no terminating zero within its %d bytes (%d characters and the "
                      "terminating zero)",
                      n, kMessageBytes, kMessageBytes - 1);
    case SceneError::MessageByte:
        // Here `expected` is not a limit but the offset of the byte within the message, and `v` is
        // the byte itself.
        return Format("message %d: byte %u at offset %u is a control character (only line feed "
                      "and bytes %u..255 are allowed)",
                      n, v, static_cast<unsigned>(c.expected), kFirstMessageByte);
    case SceneError::TickOrder:
        // Only a falling tick breaks this rule, so the wording is "below": events with equal ticks
        // are in order.
        return Format("event %d: tick %u is below the previous event's tick %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::BadOpcode:
        // Opcodes count from zero, so the highest valid one is kOpCount - 1.
        return Format("event %d: opcode %u is above %d", n, v, level_text::kOpCount - 1);
    case SceneError::BadFlag:
        return Format("event %d: flag %u is above %u", n, v, static_cast<unsigned>(c.expected));
    case SceneError::WaitTicks:
        return Format("event %d (wait): %u ticks is above %u", n, v, kMaxSceneTicks);
    case SceneError::MoveX: return Format("event %d (move): x %u is above %u", n, v, kMaxPosition);
    case SceneError::MoveY: return Format("event %d (move): y %u is above %u", n, v, kMaxPosition);
    case SceneError::MoveTile:
        // `expected` carries the index of the target tile and `v` the code found there. The
        // temporary strings behind c_str() live until the whole expression ends, which is after
        // Format has returned.
        return Format("event %d (move): the target tile %s has code %u, not %s", n,
                      TileName(c.expected).c_str(), v, StandingCodes().c_str());
    case SceneError::MoveTicks:
        return Format("event %d (move): %u ticks is above %u", n, v, kMaxSceneTicks);
    case SceneError::TurnAngle:
        return Format("event %d (turn): angle %u is above %u", n, v, kMaxAngle);
    case SceneError::TurnTicks:
        return Format("event %d (turn): %u ticks is above %u", n, v, kMaxSceneTicks);
    case SceneError::CaptionSlot:
        // Slots count from zero: with a messageCount of 3 the valid ones are 0 to 2, and with 0
        // there is none.
        return Format("event %d (caption): message slot %u is not below messageCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::CaptionTicks:
        return Format("event %d (caption): %u ticks is above %u", n, v, kMaxSceneTicks);
    case SceneError::SoundSlot:
        return Format("event %d (sound): message slot %u is not below messageCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::SoundName:
        // `v` is the slot of the message that holds the name, not a character or a length.
        return Format("event %d (sound): message %u is not a sound name (%d..%d printable "
                      "characters ending in .wav, no path)",
                      n, v, kMinAssetNameChars, kSoundNameBytes - 1);
    case SceneError::FadeLevel:
        return Format("event %d (fade): level %u is above %u", n, v,
                      static_cast<uint32_t>(kFadeBlack));
    case SceneError::FadeTicks:
        return Format("event %d (fade): %u ticks is above %u", n, v, kMaxSceneTicks);
    case SceneError::PortalIndex:
        return Format("event %d (portal): portal %u is not below portalCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::EndNotLast: return Format("event %d: end is not the last event", n);
    case SceneError::TickOverflow:
        // `v` is the sum of tick and duration, not either of them alone.
        return Format("event %d: tick plus duration is %u, above %u", n, v, kLastSceneTick);
    case SceneError::LastNotEnd:
        // The bound is tested before the lookup because the last event's opcode may lie outside
        // kOpNames.
        return Format("event %d: the last event is %s, not end", n,
                      v < kOpCount ? kOpNames[v] : "an unknown opcode");
    }
    // Reached when `scene` holds a value that is none of the cases above; the caller still gets a
    // sentence.
    return "scene: unknown rule";
}

} // namespace

// Gives the sentence for one loader result. `index` is the record number for sprites and portals
// but a tile index for the two tile rules, and the arrival rules do not use it. `v` is `value` cut
// to 32 bits for %u; cases that may need more bits, or a sign, read `c.value` directly.
std::string DescribeLevelCheck(const LevelCheck& c) {
    const int n = c.index;
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.error) {
    case LevelError::None: return "ok";
    case LevelError::PathTooLong:
        return Format("path: the resolved path has %u characters, more than %d", v,
                      kMaxResolvedPathChars);
    case LevelError::OpenFailed: return "file: cannot be opened";
    case LevelError::ShortHeader:
        return c.value == 0 ? "header: the file is empty"
                            : Format("header: the file has %u bytes, fewer than the %u of a header",
                                     v, kLevelHeaderBytes);
    case LevelError::BadMagic:
        // Both magics go through MagicText, and the expected one is first loaded from kLevelMagic
        // as a number, so the two are printed in the same form.
        return "header: magic is " + MagicText(c.value) + ", not " +
               MagicText(fx::LoadU32(reinterpret_cast<const uint8_t*>(kLevelMagic)));
    case LevelError::BadVersion:
        return Format("header: version %u is not 1..%u", v, kLevelMaxVersion);
    case LevelError::BadWidth: return Format("header: width %u is not %d", v, kMapSize);
    case LevelError::BadHeight: return Format("header: height %u is not %d", v, kMapSize);
    case LevelError::BadStartX: return Format("header: startX %u is not below %d", v, kMapSize);
    case LevelError::BadStartY: return Format("header: startY %u is not below %d", v, kMapSize);
    case LevelError::BadStartAngle:
        return Format("header: startAngle %u is above %u", v, kMaxAngle);
    case LevelError::TooManySprites:
        return Format("header: spriteCount %u is above %d", v, kMaxSprites);
    case LevelError::TooManyPortals:
        return Format("header: portalCount %u is above %d", v, kMaxPortals);
    case LevelError::TooManyEvents:
        return Format("header: eventCount %u is above %d", v, kMaxEvents);
    case LevelError::TooManyMessages:
        return Format("header: messageCount %u is above %d", v, kMaxMessages);
    case LevelError::SizeMismatch:
        // File sizes are printed in 64 bits: through `v`, a file of 4294967297 bytes would be
        // reported as 1 byte.
        return Format("file: %" PRIu64 " bytes, but the header's counts need %" PRIu64, c.value,
                      c.expected);
    case LevelError::SizeUnknown: return "file: its size cannot be measured";
    case LevelError::ShortTiles: return "tiles: the file ended inside the tile map";
    case LevelError::ShortSprites: return "sprites: the file ended inside the sprite records";
    case LevelError::ShortPortals: return "portals: the file ended inside the portal records";
    case LevelError::ShortEvents: return "events: the file ended inside the scene events";
    case LevelError::ShortMessages: return "messages: the file ended inside the scene messages";
    case LevelError::Scene: return SceneText(c);
    case LevelError::TileCode:
        return Format("tile %s: code %u is above %u", TileName(static_cast<uint64_t>(n)).c_str(), v,
                      kMaxTileCode);
    case LevelError::SpriteX:
        // A sprite at x -5 is reported as -5; printed through `v` it would read 4294967291.
        return Format("sprite %d: x %" PRId64 " is outside 0..%u", n, Signed(c.value),
                      kMaxPosition);
    case LevelError::SpriteY:
        return Format("sprite %d: y %" PRId64 " is outside 0..%u", n, Signed(c.value),
                      kMaxPosition);
    case LevelError::SpriteTexture:
        return Format("sprite %d: texture %u is above %d", n, v, kTextureSlots - 1);
    case LevelError::SpriteScale:
        return Format("sprite %d: scale %" PRId64 " is outside 0..0x%X", n, Signed(c.value),
                      static_cast<unsigned>(kMaxScale));
    case LevelError::PortalTileX:
        return Format("portal %d: tileX %u is not below %d", n, v, kMapSize);
    case LevelError::PortalTileY:
        return Format("portal %d: tileY %u is not below %d", n, v, kMapSize);
    case LevelError::PortalDestX:
        return Format("portal %d: destX %u is not below %d", n, v, kMapSize);
    case LevelError::PortalDestY:
        return Format("portal %d: destY %u is not below %d", n, v, kMapSize);
    case LevelError::PortalDestAngle:
        return Format("portal %d: destAngle %u is above %u", n, v, kMaxAngle);
    case LevelError::PortalFade:
        return Format("portal %d: fade %u is above %u", n, v, kMaxPortalFade);
    case LevelError::PortalName:
        return Format("portal %d: destName is not a level name (%d..%d printable characters "
                      "ending in .dat, no path)",
                      n, kMinAssetNameChars, kLevelNameBytes - 1);
    case LevelError::PortalTile:
        // `expected` is the index of the tile the portal sits on, `v` the code of that tile.
        return Format("portal %d: its tile %s has code %u, not %s", n, TileName(c.expected).c_str(),
                      v, StandingCodes().c_str());
    case LevelError::PortalDuplicate:
        // `n` is the portal being refused and `v` the number of the one that already holds the
        // tile.
        return Format("portal %d: tile %s already has portal %u", n, TileName(c.expected).c_str(),
                      v);
    case LevelError::UnlinkedPortalTile:
        // The reverse of PortalTile: the map has a portal code where no record points. `n` is the
        // tile index, and the code needs no field of its own because it can only be TilePortal.
        return Format("tile %s: code %u has no portal record",
                      TileName(static_cast<uint64_t>(n)).c_str(), TilePortal);
    case LevelError::ArrivalColumn:
        return Format("arrival: column %u is not below %d", v, kMapSize);
    case LevelError::ArrivalRow: return Format("arrival: row %u is not below %d", v, kMapSize);
    case LevelError::ArrivalAngle: return Format("arrival: angle %u is above %u", v, kMaxAngle);
    case LevelError::ArrivalTile:
        return Format("arrival: tile %s has code %u, not %s", TileName(c.expected).c_str(), v,
                      StandingCodes().c_str());
    }
    return "unknown rule";
}

// Gives the sentence for a texture pack result. `value` is converted at full 64-bit width, so a
// large file size is shown whole.
std::string DescribeTexturePackCheck(const TexturePackCheck& c) {
    const std::string value = std::to_string(c.value);
    switch (c.error) {
    case TexturePackError::None: return "ok";
    case TexturePackError::OpenFailed: return "the file cannot be opened";
    case TexturePackError::ShortMagic: return "the file ends before its 4-byte magic";
    case TexturePackError::BadMagic: return "the magic is " + MagicText(c.value) + ", not \"TKTX\"";
    case TexturePackError::ShortVersion: return "the file ends before its version";
    case TexturePackError::BadVersion:
        return "the version is " + value + "; only version " + std::to_string(kTexturePackVersion) +
               " is known";
    case TexturePackError::ShortCount: return "the file ends before its slot count";
    case TexturePackError::BadCount:
        // A count of zero is refused as well as one above kTextureSlots, so the message gives both
        // ends of the range.
        return "the slot count is " + value + "; a pack holds 1 to " +
               std::to_string(kTextureSlots) + " slots";
    case TexturePackError::SizeMismatch: {
        const uint64_t bytesPerSlot = uint64_t{kTexelsPerTexture} * 4;
        // The check carries sizes only, so the slot count is worked back from the expected size:
        // header plus three slots' bytes gives 3. `expected` must be at least
        // kTexturePackHeaderBytes, or the unsigned subtraction wraps to a huge count.
        const uint64_t count = (c.expected - kTexturePackHeaderBytes) / bytesPerSlot;
        // The sum in brackets writes the header size out as 8, so it has to change together with
        // kTexturePackHeaderBytes to keep agreeing with the total before it.
        return "the file is " + value + " bytes; a pack of " + std::to_string(count) +
               (count == 1 ? " slot" : " slots") + " is exactly " + std::to_string(c.expected) +
               " bytes (8 + " + std::to_string(count) + " x " + std::to_string(bytesPerSlot) + ")";
    }
    case TexturePackError::SizeUnknown: return "the file's size cannot be measured";
    case TexturePackError::ShortTexels: return "the texels cannot be read in full";
    }
    return "unknown texture pack error";
}
