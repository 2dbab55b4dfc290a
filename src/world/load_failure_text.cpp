// SPDX-License-Identifier: MIT
// Why a level or a texture pack was rejected, in a few words with the value found.
#include "world/load_failure_text.h"

#include <cinttypes>
#include <cstdio>

#include "world/level_file.h"
#include "world/texture_bank.h"

namespace {

// What a rule code is about, for the rules that are reported without their values.
const char* RecordOf(LevelError e) {
    // The default also takes the header fields, the start pose and the record counts that are too
    // large, so a new LevelError reads as "its header" until it gets a case here.
    switch (e) {
    case LevelError::ShortTiles:
    case LevelError::TileCode:
    // Grouped with the tiles because its index is a tile index, whereas PortalTile and
    // PortalDuplicate carry a portal's index.
    case LevelError::UnlinkedPortalTile: return "its tile map";
    case LevelError::ShortSprites:
    case LevelError::SpriteX:
    case LevelError::SpriteY:
    case LevelError::SpriteTexture:
    case LevelError::SpriteScale: return "a sprite";
    case LevelError::ShortPortals:
    case LevelError::PortalTileX:
    case LevelError::PortalTileY:
    case LevelError::PortalDestX:
    case LevelError::PortalDestY:
    case LevelError::PortalDestAngle:
    case LevelError::PortalFade:
    case LevelError::PortalName:
    case LevelError::PortalTile:
    case LevelError::PortalDuplicate: return "a portal";
    case LevelError::ShortEvents:
    case LevelError::ShortMessages:
    // One phrase covers every scene rule; LevelCheck.scene is not consulted.
    case LevelError::Scene: return "its scene";
    case LevelError::ArrivalColumn:
    case LevelError::ArrivalRow:
    case LevelError::ArrivalAngle:
    case LevelError::ArrivalTile: return "the arrival place";
    default: return "its header";
    }
}

} // namespace

// Each branch writes through snprintf, which cuts a long text to outSize and still terminates it;
// with an outSize of 0 nothing is written, not even the zero.
void DescribeLevelFailure(const LevelCheck& c, const char* openError, char* out, size_t outSize) {
    // Narrowed to suit %u, which is enough for versions and path lengths. File sizes are 64-bit
    // and are printed from c.value itself, since a size of 4294967297 would show up here as 1.
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.error) {
    case LevelError::None: std::snprintf(out, outSize, "ok"); return;
    case LevelError::PathTooLong:
        // The limit is spelled out in the text, so a change of kMaxResolvedPathChars has to be
        // repeated here.
        std::snprintf(out, outSize, "its path would have %u characters, more than 258", v);
        return;
    case LevelError::OpenFailed:
        // Passed as an argument and not as the format, so a percent sign in the system's text is
        // printed as it stands.
        std::snprintf(out, outSize, "%s", openError != nullptr ? openError : "cannot be opened");
        return;
    // A failed read of the header also arrives as ShortHeader and gets this same text.
    case LevelError::ShortHeader:
    case LevelError::BadMagic: std::snprintf(out, outSize, "not a level file"); return;
    case LevelError::BadVersion:
        std::snprintf(out, outSize, "version %u is not one of 1..%u", v, kLevelMaxVersion);
        return;
    case LevelError::SizeMismatch:
        std::snprintf(out, outSize, "the file has %" PRIu64 " bytes, its header needs %" PRIu64,
                      c.value, c.expected);
        return;
    case LevelError::SizeUnknown:
        std::snprintf(out, outSize, "its size cannot be measured");
        return;
    default:
        // Names only the kind of record; the index and the values in `c` are left out, because
        // their meaning differs from rule to rule.
        std::snprintf(out, outSize,
                      "%s breaks a rule of the level format (taruk-level check "
                      "names it)",
                      RecordOf(c.error));
        return;
    }
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new TexturePackError.
void DescribeTexturePackFailure(const TexturePackCheck& c, char* out, size_t outSize) {
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.error) {
    case TexturePackError::None: std::snprintf(out, outSize, "ok"); return;
    case TexturePackError::OpenFailed: std::snprintf(out, outSize, "cannot be opened"); return;
    case TexturePackError::ShortMagic:
    case TexturePackError::BadMagic: std::snprintf(out, outSize, "not a texture pack"); return;
    case TexturePackError::ShortVersion:
    case TexturePackError::ShortCount:
    case TexturePackError::ShortTexels:
        std::snprintf(out, outSize, "the file ends too early");
        return;
    case TexturePackError::BadVersion:
        std::snprintf(out, outSize, "version %u is not %u", v, kTexturePackVersion);
        return;
    case TexturePackError::BadCount:
        std::snprintf(out, outSize, "%u slots, a pack holds 1 to %d", v, kTextureSlots);
        return;
    case TexturePackError::SizeMismatch:
        // A pack of 2 slots needs 8 + 2 * 65536 = 131080 bytes, and that is the second number
        // printed.
        std::snprintf(out, outSize, "the file has %" PRIu64 " bytes, its slots need %" PRIu64,
                      c.value, c.expected);
        return;
    case TexturePackError::SizeUnknown:
        std::snprintf(out, outSize, "its size cannot be measured");
        return;
    }
    // Reached only by a code without a case above; it keeps `out` from being left unwritten.
    std::snprintf(out, outSize, "rejected");
}
