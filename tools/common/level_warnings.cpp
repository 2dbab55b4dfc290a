// SPDX-License-Identifier: MIT
// The warnings: files looked up under assets/ ignoring letter case, the walls that take
// pack slots, and captions laid out by the scene overlay's own LayoutCaption.
#include "common/level_warnings.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "common/level_rules.h"
#include "common/level_text_shared.h"
#include "common/portal_destination.h"
#include "common/text_cp1251.h"
#include "common/texture_pack_file.h"
#include "common/utf8_path.h"
#include "platform/platform.h"
#include "scene/scene_overlay.h"
#include "world/level_file.h"
#include "world/scene_script.h"
#include "world/textures.h"

using level_text::Format;
using level_text::HasPortals;
using level_text::HasScene;

namespace {

namespace fs = std::filesystem;

// Wall codes after the portal's take slots the game generates only as sprite pictures or
// see-through magenta.
constexpr uint32_t kFirstPackWall = TilePortal + 1;
// Written with '/' because FindAssetIgnoringCase splits it into path parts; messages pass it
// through Shown first.
constexpr char kPackPath[] = "textures/texturepack.bin";

// Folds A to Z only and leaves other bytes alone. In UTF-8 text the bytes of a multi-byte letter
// are all above 0x7F, so they are never altered, but names that differ in the case of a Cyrillic
// letter do not match.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// A path this file composes, as a message shows it: with the system's separators.
std::string Shown(std::string path) {
    for (char& c : path) {
        if (c == '/') c = platform::kLocalPathSeparator;
    }
    return path;
}

// Reads a fixed-width record field that may be filled to its last byte with no terminating zero,
// so width bounds the scan as well as the zero does.
std::string Text(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return std::string(field, n);
}

// The member pointer picks which list of source lines to read. Returns 0, meaning no known line,
// when there is no source (lines is null) or the list has no entry for i.
int32_t LineOf(const LevelSourceLines* lines, const std::vector<int32_t> LevelSourceLines::*list,
               size_t i) {
    if (lines == nullptr) return 0;
    const std::vector<int32_t>& v = lines->*list;
    return i < v.size() ? v[i] : 0;
}

// Builds the common part of a diagnostic. Callers adjust the rest afterwards: PortalWarnings
// raises the severity and sets the destination flag, and PackWallWarnings adds a column.
LevelDiagnostic Warning(int32_t line, DiagnosticSubject subject, int32_t index,
                        std::string message) {
    LevelDiagnostic d;
    d.severity = DiagnosticSeverity::Warning;
    d.line = line;
    d.subject = subject;
    d.index = index;
    d.message = std::move(message);
    return d;
}

// What the generated slot shows on a wall when no pack replaces it.
const char* GeneratedPicture(uint32_t slot) {
    if (slot == kBarrelSlot) return "the barrel sprite's picture on magenta";
    if (slot == kPillarSlot) return "the pillar sprite's picture on magenta";
    return "plain magenta";
}

// The caption as the scene overlay lays it out, and what it does to the text.
struct CaptionLayout {
    // Still in code page 1251, one byte per character; DescribeCaptionLayout converts them for
    // output.
    std::string shown[kCaptionLines];
    uint32_t lineCount = 0;
    bool wrapsInWord = false;
    std::string lost; // text after the third line
};

// LayoutCaption gives back the lines and their lengths but not where in the text each one ended.
// This recovers that by advancing `at` over the source text in step with the lines, which works
// because a line is a consecutive run of that text.
CaptionLayout LayOut(const std::string& text) {
    CaptionLayout out;
    char lines[kCaptionLines][kCaptionLineBytes];
    uint32_t lengths[kCaptionLines];
    out.lineCount = LayoutCaption(text.c_str(), lines, lengths);
    // Walk the text the way the layout does, to see where each line ended.
    size_t at = 0;
    for (uint32_t k = 0; k < out.lineCount; ++k) {
        out.shown[k] = std::string(lines[k], lengths[k]);
        at += lengths[k];
        // A full line does not consume a line feed after it: that feed makes the next
        // line, an empty one.
        if (lengths[k] < kCaptionLineChars && at < text.size() && text[at] == '\n') {
            // Example: for "Hi\nthere" the first line has length 2, so `at` stops on the feed at
            // index 2 and moves to 3, where the second line begins.
            ++at;
        } else if (lengths[k] == kCaptionLineChars && at < text.size()) {
            const char last = lines[k][lengths[k] - 1];
            const char next = text[at];
            // A full line broke inside a word when neither the last character it took nor the next
            // one in the text is a space, and no line feed follows. A break beside a space is an
            // ordinary wrap.
            if (last != ' ' && next != ' ' && next != '\n') out.wrapsInWord = true;
        }
    }
    // Whatever the walk has not reached found no line to go on, so the viewer never shows it.
    if (at < text.size()) out.lost = text.substr(at);
    return out;
}

void CaptionWarnings(const LevelDocument& doc, const LevelSourceLines* lines,
                     std::vector<LevelDiagnostic>& out) {
    // Message slots already examined. Several events may show the same message, which is then
    // reported once, naming the first event that shows it.
    std::set<uint32_t> seen;
    for (size_t i = 0; i < doc.events.size(); ++i) {
        const SceneEvent& ev = doc.events[i];
        // The order matters: p1 is a message slot only for a caption, and it must be in range
        // before it is recorded in `seen` and used as an index below.
        if (ev.opcode != OpCaption || ev.p1 >= doc.messages.size() || !seen.insert(ev.p1).second) {
            continue;
        }
        const std::string layout =
            DescribeCaptionLayout(Text(doc.messages[ev.p1].text, kMessageBytes));
        if (layout.empty()) continue;
        out.push_back(Warning(LineOf(lines, &LevelSourceLines::messages, ev.p1),
                              DiagnosticSubject::Message, static_cast<int32_t>(ev.p1),
                              Format("message %u, the caption of event %zu, ", ev.p1, i) + layout));
    }
}

// The level a portal names: the one being checked when it names itself, else the file
// under assets/ (found = false when there is none).
JudgedLevel ReadDestination(const LevelDocument& doc, const LevelAssets& assets,
                            const std::string& name) {
    // Tested before the callback and the disk, so a portal back into this level is judged on the
    // document in memory, with its unsaved edits, rather than on an older file of the same name.
    if (!assets.selfName.empty() && Lower(name) == Lower(assets.selfName)) {
        JudgedLevel level = JudgeLevelDocument(doc);
        level.path = assets.selfName;
        return level;
    }
    // A callback replaces the disk lookup completely, even when it answers that the level is not
    // there.
    if (assets.destinations) return assets.destinations(name);
    std::string found;
    if (FindAssetIgnoringCase(assets.directory, name, found)) return JudgeLevelFile(found);
    return JudgedLevel{};
}

// Each portal's destination as the game meets it: missing, rejected by the loader, or
// refusing the arrival tile. Several portals to one level read it once.
void PortalWarnings(const LevelDocument& doc, const LevelSourceLines* lines,
                    const LevelAssets& assets, const std::string& shownDir,
                    std::vector<LevelDiagnostic>& out) {
    // Keyed by the lowercased name, so portals to "Cave.dat" and "CAVE.DAT" share one reading.
    // Only the reading is shared: the arrival tile differs from portal to portal, so JudgeArrival
    // runs for each.
    std::map<std::string, JudgedLevel> judged;
    for (size_t i = 0; i < doc.portals.size(); ++i) {
        const PortalRecord& p = doc.portals[i];
        if (!IsValidAssetName(p.destName, kLevelNameBytes, ".dat")) continue; // an error
        const std::string name = DestinationName(p);
        auto at = judged.find(Lower(name));
        if (at == judged.end())
            at = judged.emplace(Lower(name), ReadDestination(doc, assets, name)).first;
        const bool self = !assets.selfName.empty() && Lower(name) == Lower(assets.selfName);
        const PortalVerdict v = JudgeArrival(at->second, p, shownDir + name);
        const int32_t line = LineOf(lines, &LevelSourceLines::portals, i);
        const auto index = static_cast<int32_t>(i);
        const char* cannot = "so stepping through shows \"Cannot load destination level\"";
        switch (v.fault) {
        case DestinationFault::Missing:
            out.push_back(Warning(line, DiagnosticSubject::Portal, index,
                                  Format("portal %zu: the destination %s is not there (looked up "
                                         "ignoring letter case), %s",
                                         i, (shownDir + name).c_str(), cannot)));
            break;
        case DestinationFault::Rejected:
            // Without this, each portal back into a rejected level would repeat an error already
            // reported for the level itself.
            if (self) continue; // the level's own errors say why
            out.push_back(Warning(line, DiagnosticSubject::Portal, index,
                                  Format("portal %zu: %s, %s", i, v.reason.c_str(), cannot)));
            break;
        case DestinationFault::ArrivalBlocked: {
            LevelDiagnostic d = Warning(line, DiagnosticSubject::Portal, index,
                                        Format("portal %zu: %s, %s", i, v.reason.c_str(), cannot));
            d.severity = DiagnosticSeverity::Error;
            out.push_back(d);
            break;
        }
        // In these cases nothing was added to `out`. The `continue` leaves the switch and goes on
        // to the next portal, which keeps the line after the switch from marking some earlier
        // diagnostic.
        case DestinationFault::None:
        case DestinationFault::BadName:
        case DestinationFault::ArrivalOutside: continue; // the rules of the level report these
        }
        // Marks the diagnostic just added. This relies on every case that ends in `break` having
        // pushed exactly one; a new case that pushes nothing must use `continue`.
        out.back().destination = true;
    }
}

// Sound files the scene plays that are not under assets/sounds/.
void SoundWarnings(const LevelDocument& doc, const LevelSourceLines* lines,
                   const LevelAssets& assets, const std::string& shownDir,
                   std::vector<LevelDiagnostic>& out) {
    // Slots already looked up, so a sound played by many events is reported once, at the first of
    // them.
    std::set<uint32_t> seen;
    for (size_t i = 0; i < doc.events.size(); ++i) {
        const SceneEvent& ev = doc.events[i];
        // The stop slot names no file, so it is passed over first. The range test must come before
        // the slot is used as an index into the messages.
        if (ev.opcode != OpSound || ev.p1 == kStopSoundSlot || ev.p1 >= doc.messages.size() ||
            !seen.insert(ev.p1).second) {
            continue;
        }
        const char* name = doc.messages[ev.p1].text;
        if (!IsValidAssetName(name, kSoundNameBytes, ".wav")) continue; // an error
        std::string found;
        if (FindAssetIgnoringCase(assets.directory, "sounds/" + Text(name, kMessageBytes), found)) {
            continue;
        }
        // Points at the event that plays the sound, not at the message holding its name, unlike
        // the caption warnings.
        out.push_back(Warning(LineOf(lines, &LevelSourceLines::events, i), DiagnosticSubject::Event,
                              static_cast<int32_t>(i),
                              Format("event %zu (sound): %s%s%s is not there (looked up "
                                     "ignoring letter case), so the scene plays nothing",
                                     i, shownDir.c_str(), Shown("sounds/").c_str(),
                                     Text(name, kMessageBytes).c_str())));
    }
}

// Walls of the slots only a texture pack fills, when no pack there fills them.
void PackWallWarnings(const LevelDocument& doc, const LevelSourceLines* lines,
                      const LevelAssets& assets, const std::string& shownDir,
                      std::vector<LevelDiagnostic>& out) {
    // Gives at most one warning per tile code, placed at the first tile that uses it, however many
    // walls share the code.
    for (uint32_t code = kFirstPackWall; code <= kMaxTileCode; ++code) {
        // A pack fills slots 0 to packSlots-1, and a wall's code is its slot number. A pack of 12
        // slots therefore covers code 11 but not code 12.
        if (assets.packFound && assets.packSlots > code) continue;
        int32_t first = -1;
        for (int32_t t = 0; t < kTileCount && first < 0; ++t) {
            if (doc.tiles[t] == code) first = t;
        }
        if (first < 0) continue;
        // The three reasons are exclusive: a pack that is too short, one that is present but
        // refused, and none at all. An empty packProblem is what tells the last two apart.
        std::string pack;
        if (assets.packFound) {
            pack = Format("the texture pack there holds slots 0..%u only", assets.packSlots - 1);
        } else if (!assets.packProblem.empty()) {
            pack = "the texture pack there is not taken: " + assets.packProblem;
        } else {
            pack = "no texture pack is installed (" + shownDir + Shown(kPackPath) + ")";
        }
        // Tiles are stored row by row, so index kMapSize + 3 is tile (3, 1): column 3 of row 1.
        const int32_t row = first / kMapSize;
        // Unlike LineOf, this indexes mapRows without a bounds check, so when lines is given it
        // must have an entry for every map row.
        LevelDiagnostic d = Warning(
            lines == nullptr ? 0 : lines->mapRows[row], DiagnosticSubject::Tile, first,
            Format("%s tiles, first at (%d, %d), are walls of texture slot %u, which only a "
                   "texture pack fills, and %s: they show %s",
                   DescribeTile(code).c_str(), first % kMapSize, row, code, pack.c_str(),
                   GeneratedPicture(code)));
        // A map row is written with one character per tile, so the tile's column is the row's
        // first column plus its offset: a row starting at column 5 has its tile 3 at column 8. A
        // value of 0 means the row's column is not known, and none is set.
        if (lines != nullptr && lines->mapColumns[row] > 0) {
            d.column = lines->mapColumns[row] + first % kMapSize;
        }
        out.push_back(d);
    }
}

} // namespace

// Takes code page 1251 text because the layout counts bytes as characters; the conversion to UTF-8
// happens only when the message is built. An empty result means there is nothing to report, and
// CaptionWarnings relies on that.
std::string DescribeCaptionLayout(const std::string& text) {
    const CaptionLayout layout = LayOut(text);
    if (!layout.wrapsInWord && layout.lost.empty()) return std::string();
    std::string what;
    if (layout.wrapsInWord) what = "breaks a word across two lines";
    if (!layout.lost.empty()) {
        what += std::string(what.empty() ? "" : " and ") + "loses what follows its third line";
    }
    std::string message = what + "; the viewer shows it as:";
    // The bars make spaces at either end of a line, and empty lines, visible in the message.
    for (uint32_t k = 0; k < layout.lineCount; ++k) {
        message += "\n    |" + Cp1251ToUtf8(layout.shown[k]) + "|";
    }
    if (!layout.lost.empty()) {
        std::string lost;
        // Line feeds in the lost text are spelled out as \n so that it stays on one line of the
        // message. Going byte by byte cannot split a letter, since no byte of a multi-byte UTF-8
        // character equals a line feed.
        for (char c : Cp1251ToUtf8(layout.lost))
            lost += c == '\n' ? std::string("\\n") : std::string(1, c);
        message += "\n  without \"" + lost + "\"";
    }
    message += Format("\n  (%u lines of %u characters; start a line yourself with \\n)",
                      kCaptionLines, kCaptionLineChars);
    return message;
}

// Resolves one path part at a time. `at` holds the path matched so far as spelled on disk, so the
// next part is searched for in the directory really found.
bool FindAssetIgnoringCase(const std::string& directory, const std::string& relative,
                           std::string& found) {
    fs::path at = PathFromUtf8(directory);
    std::error_code ec;
    for (const fs::path& part : PathFromUtf8(relative)) {
        fs::path exact = at / part;
        // An exact spelling wins over other matches and avoids the directory scan. Where the file
        // system itself ignores case this succeeds at once, and the result keeps the spelling
        // asked for.
        if (fs::exists(exact, ec)) {
            at = exact;
            continue;
        }
        // Several matches resolve to the smallest name, as the game's file layer does.
        std::string best;
        // A directory that cannot be opened sets ec and gives no entries, so the part counts as
        // not found instead of throwing. Names compare by byte, so of "Door.wav" and "DOOR.WAV"
        // the second is taken, capitals sorting first.
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = Utf8FromPath(it->path().filename());
            if (Lower(name) == Lower(Utf8FromPath(part)) && (best.empty() || name < best))
                best = name;
        }
        if (best.empty()) return false;
        at /= PathFromUtf8(best);
    }
    // Written even when the path turns out to be a directory and the result is false, so callers
    // must go by the return value and not by `found`.
    found = Utf8FromPath(at);
    return fs::is_regular_file(at, ec);
}

LevelAssets FindLevelAssets(const std::string& levelPath) {
    LevelAssets assets;
    std::error_code ec;
    fs::path dir = PathFromUtf8(levelPath).parent_path();
    // A bare file name has an empty parent path, which stands for the working directory.
    if (dir.empty()) dir = ".";
    // Made absolute so that the directory's real name can be compared: "cave.dat" opened from
    // inside assets has the parent ".", which becomes a path ending in "assets".
    const fs::path absolute = fs::weakly_canonical(dir, ec);
    if (!ec && Lower(Utf8FromPath(absolute.filename())) == "assets") {
        assets.directory = Utf8FromPath(absolute);
        // Set only when the level lies in assets. Elsewhere it stays empty, and a portal naming
        // this level's own file name is judged on the installed file.
        assets.selfName = Utf8FromPath(PathFromUtf8(levelPath).filename());
    } else {
        std::string found;
        // Scans instead of opening "assets" directly, to accept any letter case. With several
        // matches the smallest name is taken, so the result does not depend on the order in which
        // the directory is listed.
        for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = Utf8FromPath(it->path().filename());
            if (Lower(name) == "assets" && it->is_directory(ec)) {
                if (found.empty() || name < found) {
                    found = name;
                }
            }
        }
        assets.directory = found;
    }
    if (assets.directory.empty()) return assets;
    std::string pack;
    if (FindAssetIgnoringCase(assets.directory, kPackPath, pack)) {
        // The bank is only somewhere to load into and is dropped at once; what is kept is whether
        // the pack was taken, its slot count and the error. When no pack file is there, packFound
        // stays false and packProblem empty, which PackWallWarnings reports as no pack installed.
        auto bank = std::make_unique<TextureBank>();
        std::string error;
        assets.packFound = LoadTexturePackFile(pack, *bank, assets.packSlots, error);
        if (!assets.packFound) assets.packProblem = error;
    }
    return assets;
}

std::vector<LevelDiagnostic> CheckLevelWarnings(const LevelDocument& doc,
                                                const LevelSourceLines* lines,
                                                const LevelAssets& assets) {
    std::vector<LevelDiagnostic> out;
    // Messages show only the directory's last part: "/game/Assets" becomes "Assets" and a
    // separator. With no directory found, the usual name stands in so that messages can still say
    // where a file belongs.
    const std::string shownDir = Shown(
        assets.directory.empty() ? "assets/"
                                 : Utf8FromPath(PathFromUtf8(assets.directory).filename()) + "/");
    // Without a directory every file would look missing, so sounds and destinations are not
    // checked at all. Pack walls and captions need no lookup here and are checked either way.
    if (!assets.directory.empty()) {
        // Sounds, captions and portals are checked only for versions whose files carry those
        // records; tiles are checked in every version.
        if (HasScene(doc.version)) SoundWarnings(doc, lines, assets, shownDir, out);
        if (HasPortals(doc.version)) PortalWarnings(doc, lines, assets, shownDir, out);
    }
    PackWallWarnings(doc, lines, assets, shownDir, out);
    if (HasScene(doc.version)) CaptionWarnings(doc, lines, out);
    SortDiagnostics(out);
    return out;
}
