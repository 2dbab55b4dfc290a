// The editor's checks through the tools' rule wording: the document is encoded as the
// level file it would be saved as and read back by the game's own parser, so the editor
// rejects exactly what the game rejects, and every broken rule is listed. The warnings look at what
// the game takes but plays oddly: missing files, pack slots without a pack, captions that are cut.
#include "level_checks.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "caption_text.h"
#include "common/level_rules_text.h"
#include "platform/posix/posix_paths.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/loader_staging.h"
#include "world/scene_script.h"

namespace {

constexpr uint32_t kStopSound = 0xFFFFFFFFu;
constexpr uint8_t kFirstPackOnlySlot = 11;     // slots 11..15 have no wall picture of their own
constexpr uint32_t kFirstEmptySpriteSlot = 13; // slots 13..15 draw nothing as generated

// Where the first broken rule sits, from the loader's record of it.
EditTarget TargetOf(const LevelCheck& c) {
    switch (c.error) {
    case LevelError::TileCode:
    case LevelError::UnlinkedPortalTile: return {EditTarget::Tile, c.index};
    case LevelError::SpriteX:
    case LevelError::SpriteY:
    case LevelError::SpriteTexture:
    case LevelError::SpriteScale: return {EditTarget::Sprite, c.index};
    case LevelError::PortalTileX:
    case LevelError::PortalTileY:
    case LevelError::PortalDestX:
    case LevelError::PortalDestY:
    case LevelError::PortalDestAngle:
    case LevelError::PortalFade:
    case LevelError::PortalName:
    case LevelError::PortalTile:
    case LevelError::PortalDuplicate: return {EditTarget::Portal, c.index};
    case LevelError::ArrivalColumn:
    case LevelError::ArrivalRow:
    case LevelError::ArrivalAngle:
    case LevelError::ArrivalTile:
    case LevelError::BadStartX:
    case LevelError::BadStartY:
    case LevelError::BadStartAngle: return {EditTarget::Start, -1};
    case LevelError::Scene:
        switch (c.scene) {
        case SceneError::MessageUnterminated:
        case SceneError::MessageByte: return {EditTarget::Message, c.index};
        case SceneError::TooManyEvents:
        case SceneError::TooManyMessages:
        case SceneError::BadFlags: return {EditTarget::Header, -1};
        default: return {EditTarget::Event, c.index};
        }
    default: return {EditTarget::Header, -1};
    }
}

// Whether the game would find the file: it looks names up ignoring letter case.
bool FileExists(const std::string& path) {
    char local[4096];
    if (!taruk_posix::ResolveEnginePath(path.c_str(), local, sizeof local)) return false;
    struct stat st {};
    return stat(local, &st) == 0 && S_ISREG(st.st_mode);
}

std::string MessageText(const LevelDocument& doc, uint32_t slot) {
    const SceneMessage& m = doc.messages[slot];
    size_t n = 0;
    while (n < sizeof m.text && m.text[n] != 0) ++n;
    return std::string(m.text, n);
}

void AddWarnings(const LevelDocument& doc, const CheckContext& ctx,
                 std::vector<LevelProblem>& out) {
    auto warn = [&](std::string text, EditTarget target) {
        out.push_back({false, std::move(text), target});
    };
    for (size_t p = 0; p < doc.portals.size(); ++p) {
        const PortalRecord& r = doc.portals[p];
        std::string name(r.destName, strnlen(r.destName, sizeof r.destName));
        if (IsValidLevelName(r.destName) && !FileExists(ctx.assetsDir + "/" + name)) {
            warn("portal " + std::to_string(p) + ": destination " + name + " is not in " +
                     ctx.assetsDir + "/",
                 {EditTarget::Portal, static_cast<int32_t>(p)});
        }
    }
    const bool scene = doc.version >= kLevelSceneVersion;
    for (size_t i = 0; scene && i < doc.events.size(); ++i) {
        const SceneEvent& e = doc.events[i];
        const EditTarget target{EditTarget::Event, static_cast<int32_t>(i)};
        if (e.p1 >= doc.messages.size()) continue;
        if (e.opcode == OpSound && e.p1 != kStopSound) {
            const std::string name = MessageText(doc, e.p1);
            if (!FileExists(ctx.assetsDir + "/sounds/" + name)) {
                warn("event " + std::to_string(i) + ": sound " + name + " is not in " +
                         ctx.assetsDir + "/sounds/",
                     target);
            }
        } else if (e.opcode == OpCaption) {
            if (LayoutCaptionText(MessageText(doc, e.p1)).cut) {
                warn("event " + std::to_string(i) + ": caption " + std::to_string(e.p1) +
                         " is longer than the three lines the viewer shows and will be cut",
                     target);
            }
        }
    }
    if (ctx.packLoaded) return;
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (doc.tiles[t] >= kFirstPackOnlySlot && doc.tiles[t] <= kMaxTileCode) {
            warn("tile (" + std::to_string(t % kMapSize) + ", " + std::to_string(t / kMapSize) +
                     "): wall slot " + std::to_string(doc.tiles[t]) +
                     " has a picture only from a texture pack",
                 {EditTarget::Tile, t});
            break; // one is enough to make the point
        }
    }
    for (size_t s = 0; s < doc.sprites.size(); ++s) {
        const uint32_t slot = doc.sprites[s].texture;
        if (slot >= kFirstEmptySpriteSlot && slot < kTextureSlots) {
            warn("sprite " + std::to_string(s) + ": slot " + std::to_string(slot) +
                     " is empty without a texture pack",
                 {EditTarget::Sprite, static_cast<int32_t>(s)});
        }
    }
}

} // namespace

namespace {

constexpr int kMostErrors = 64;

LevelCheck CheckOnce(const LevelDocument& doc, LoaderStaging& staging) {
    const std::vector<uint8_t> bytes = EncodeLevel(doc);
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    return ParseLevel(source, staging, UseStartPose, 0, 0, staged);
}

// The game's check stops at the first broken rule. To find the next ones, the record
// it named is replaced, in a scratch copy, by one that passes every rule without
// touching the others (numbers and counts stay as they are, so later reports name the
// same records as the document). Where no such stand-in exists (a header count, a
// portal's tile, the arrival), the list ends there.
bool StandIn(LevelDocument& d, const LevelCheck& c) {
    const int32_t i = c.index;
    switch (c.error) {
    case LevelError::TileCode:
    case LevelError::UnlinkedPortalTile:
        if (i < 0 || i >= kTileCount) return false;
        d.tiles[i] = 0;
        return true;
    case LevelError::SpriteX:
    case LevelError::SpriteY:
    case LevelError::SpriteTexture:
    case LevelError::SpriteScale:
        if (i < 0 || i >= static_cast<int32_t>(d.sprites.size())) return false;
        d.sprites[i] = SpriteRecord{};
        return true;
    case LevelError::Scene: break;
    default: return false;
    }
    switch (c.scene) {
    case SceneError::MessageUnterminated:
    case SceneError::MessageByte:
        if (i < 0 || i >= static_cast<int32_t>(d.messages.size())) return false;
        // A valid sound name serves both as a caption and as a sound.
        d.messages[i] = SceneMessage{};
        std::memcpy(d.messages[i].text, "check.wav", sizeof "check.wav");
        return true;
    case SceneError::TooManyEvents:
    case SceneError::TooManyMessages:
    case SceneError::BadFlags: return false;
    default: break;
    }
    if (i < 0 || i >= static_cast<int32_t>(d.events.size())) return false;
    SceneEvent& e = d.events[i];
    const uint16_t previous = i > 0 ? d.events[i - 1].tick : 0;
    const bool last = i + 1 == static_cast<int32_t>(d.events.size());
    e = SceneEvent{};
    e.tick = previous;
    e.opcode = last ? OpEnd : OpHideCaption;
    return true;
}

} // namespace

std::vector<LevelProblem> CheckLevelDocument(const LevelDocument& doc, const CheckContext& ctx) {
    std::vector<LevelProblem> out;
    auto staging = std::make_unique<LoaderStaging>();
    LevelDocument scratch = doc;
    for (int n = 0; n < kMostErrors; ++n) {
        const LevelCheck c = CheckOnce(scratch, *staging);
        if (c.error == LevelError::None) break;
        out.push_back({true, DescribeLevelCheck(c), TargetOf(c)});
        if (!StandIn(scratch, c)) break;
    }
    AddWarnings(doc, ctx, out);
    return out;
}

bool HasErrors(const std::vector<LevelProblem>& problems) {
    for (const LevelProblem& p : problems) {
        if (p.error) return true;
    }
    return false;
}
