// SPDX-License-Identifier: MIT
// The editor's checks through the tools' rule checks: every rule of the game's loader
// the document breaks and the warnings beside them, in the words of the level source,
// each turned into the tile or record the editor selects for it.
#include "level_checks.h"

#include <system_error>

#include "common/level_rules.h"
#include "common/level_text_shared.h"
#include "common/level_warnings.h"
#include "common/printable.h"
#include "common/utf8_path.h"
#include "platform/platform.h"
#include "world/level_loader.h"
#include "world/texture_bank.h"

using level_text::Format;

namespace {

// Changes only the ASCII letters A to Z, whatever the locale. The bytes of a multi-byte UTF-8
// character lie outside that range and pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The assets directory as the messages name it: its own name, not the whole path, and
// the system's separator after it, as the checks write it ("assets\gallery.dat" on
// Windows), so that the pop-up and the checks name a destination alike.
std::string ShownDir(const std::string& assetsDir) {
    // A path that ends in a separator has an empty filename(), so "levels/assets/" takes the
    // fallback name, while "/home/me/levels/castle" gives "castle" and the separator.
    const std::string last = Utf8FromPath(PathFromUtf8(assetsDir).filename());
    return (last.empty() ? std::string("assets") : last) + platform::kLocalPathSeparator;
}

// The start test goes by the wording of the message and comes before the subject: rfind with
// position 0 matches only a prefix. Rewording a start message in the rule checks so that it begins
// otherwise would send its problem to the subject's target instead.
EditTarget TargetOf(const LevelDiagnostic& d) {
    // The start pose is a header field about a tile; on the map it has a place of its own.
    if (d.message.rfind("start", 0) == 0) return {EditTarget::Start, -1};
    switch (d.subject) {
    case DiagnosticSubject::Tile: return {EditTarget::Tile, d.index};
    case DiagnosticSubject::Sprite: return {EditTarget::Sprite, d.index};
    case DiagnosticSubject::Portal: return {EditTarget::Portal, d.index};
    case DiagnosticSubject::Event: return {EditTarget::Event, d.index};
    case DiagnosticSubject::Message: return {EditTarget::Message, d.index};
    case DiagnosticSubject::Header:
    case DiagnosticSubject::Source: break;
    }
    return {EditTarget::Header, -1};
}

void Append(const std::vector<LevelDiagnostic>& list, std::vector<LevelProblem>& out) {
    for (const LevelDiagnostic& d : list) {
        out.push_back(
            {d.severity == DiagnosticSeverity::Error, d.destination, d.message, TargetOf(d)});
    }
}

} // namespace

// Problems of the rules come first in the list, those of the warnings after them. Both passes read
// the document as it is in memory.
std::vector<LevelProblem> CheckLevelDocument(const LevelDocument& doc, const CheckContext& ctx) {
    std::vector<LevelProblem> out;
    Append(CheckLevelRules(doc, nullptr), out);
    LevelAssets assets;
    assets.directory = ctx.assetsDir;
    assets.packFound = ctx.packLoaded;
    assets.packSlots = ctx.packLoaded ? kTextureSlots : 0;
    assets.selfName = ctx.selfName;
    if (ctx.destinations != nullptr) {
        // The callback holds ctx by reference, which is enough because assets does not outlive
        // this call. With no cache in ctx it stays unset.
        assets.destinations = [&ctx](const std::string& name) {
            return ctx.destinations->Find(ctx.assetsDir, name);
        };
    }
    Append(CheckLevelWarnings(doc, nullptr, assets), out);
    return out;
}

// Errors about a destination do not count here: a list whose only error has the destination flag
// gives false.
bool HasErrors(const std::vector<LevelProblem>& problems) {
    for (const LevelProblem& p : problems) {
        if (p.error && !p.destination) return true;
    }
    return false;
}

// ---- destination levels

const JudgedLevel& DestinationLevels::Find(const std::string& assetsDir, const std::string& name) {
    // The line feed keeps folder and name apart in the key. Only the name is lowered, so
    // "Hall.dat" and "hall.dat" share one entry, which keeps the spelling asked for first.
    const std::string key = assetsDir + '\n' + Lower(name);
    auto at = entries_.find(key);
    if (at == entries_.end()) {
        at = entries_.emplace(key, Entry{}).first;
        at->second.dir = assetsDir;
        at->second.name = name;
        // The disk is looked at only when an entry is made. Later calls return the kept verdict
        // until Refresh looks again.
        Look(at->second);
    }
    return at->second.level;
}

bool DestinationLevels::Refresh() {
    bool changed = false;
    // Look stands before the || so that it runs for every entry; the other way round, the first
    // change would leave the entries after it stale.
    for (auto& [key, entry] : entries_) changed = Look(entry) || changed;
    return changed;
}

// Brings one entry up to date and tells whether it changed. A file that is gone counts as a change
// only if it was found before, so a name that stays missing does not report one each time.
bool DestinationLevels::Look(Entry& entry) {
    std::string found;
    if (!FindAssetIgnoringCase(entry.dir, entry.name, found)) {
        const bool was = entry.level.found;
        entry.path.clear();
        entry.level = JudgedLevel{};
        return was;
    }
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(found);
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, ec);
    const uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    // Size is compared beside time, so a rewrite that leaves the time stamp equal is still noticed
    // when the length differs.
    if (entry.level.found && found == entry.path && time == entry.time && size == entry.size) {
        return false;
    }
    // These were taken before the file is read. If it is written to in between, the kept time is
    // the older one and the next Look reads the file again.
    entry.path = found;
    entry.time = time;
    entry.size = size;
    entry.level = JudgeLevelFile(found);
    ++reads_;
    return true;
}

// ---- portal moves and arrivals

std::string DescribePortalMove(const LevelDocument& doc, int32_t index, int32_t column,
                               int32_t row) {
    const std::string cannot = Format("portal %d cannot stand on (%d, %d): ", index, column, row);
    switch (JudgePortalMove(doc, index, column, row)) {
    case PortalMove::Allowed:
    case PortalMove::Unchanged: return std::string();
    case PortalMove::NoPortal: return Format("there is no portal %d", index);
    case PortalMove::Outside: return cannot + "it is off the map";
    case PortalMove::OtherPortal: {
        // The search has no bound of its own: it relies on the OtherPortal verdict meaning that
        // some record has this tile.
        int32_t other = 0;
        while (doc.portals[other].tileX != column || doc.portals[other].tileY != row) ++other;
        return cannot + Format("portal %d stands there", other);
    }
    case PortalMove::Blocked: break;
    }
    // Only Blocked gets here. Outside has already returned, so the tile index is made from a
    // position on the map.
    const std::string is = "it is " + DescribeTile(doc.tiles[TileIndex(column, row)]);
    if (PortalHasOwnTile(doc, index)) {
        return cannot + is + ", and a portal tile moves only onto " + DescribeTile(TileEmpty);
    }
    return cannot + is + ", and a portal stands on " + DescribeTile(TileEmpty) + ", " +
           DescribeTile(TileDoorOpen) + " or " + DescribeTile(TilePortal);
}

// Gathers what is needed to judge arrivals in the portal's destination, or the reason why none can
// be judged. The name is checked first, so a malformed one is never looked up on disk.
ArrivalMap ReadArrivalMap(const LevelDocument& current, const PortalRecord& portal,
                          const CheckContext& ctx) {
    ArrivalMap map;
    const std::string name = DestinationName(portal);
    map.shownName = ShownDir(ctx.assetsDir) + name;
    if (IsValidLevelName(portal.destName) == 0) {
        map.unusable = Format("'%s' is not a level name: write 5..31 characters ending in .dat, "
                              "no path",
                              Printable(name).c_str());
        return map;
    }
    if (!ctx.selfName.empty() && Lower(name) == Lower(ctx.selfName)) {
        // A portal into its own level is judged on the document in memory, so edits not yet saved
        // count.
        map.level = JudgeLevelDocument(current);
    } else if (ctx.destinations != nullptr) {
        map.level = ctx.destinations->Find(ctx.assetsDir, name);
    } else {
        std::string found;
        if (FindAssetIgnoringCase(ctx.assetsDir, name, found)) map.level = JudgeLevelFile(found);
    }
    // Only faults of the level as a whole make the map unusable. Any other fault is left to
    // ArrivalRefusal, which judges again for the portal it is given.
    const PortalVerdict v = JudgeArrival(map.level, portal, map.shownName);
    if (v.fault == DestinationFault::Missing || v.fault == DestinationFault::Rejected) {
        map.unusable = v.reason;
    } else if (!map.level.decoded) {
        map.unusable = "the records of " + map.shownName + " cannot be read";
    }
    return map;
}

// Works from a map already read, so several arrivals can be tried on it without reading the file
// again. The map's own reason goes first, since its level may not be decoded.
std::string ArrivalRefusal(const ArrivalMap& map, const PortalRecord& portal) {
    if (!map.unusable.empty()) return map.unusable;
    return JudgeArrival(map.level, portal, map.shownName).reason;
}
