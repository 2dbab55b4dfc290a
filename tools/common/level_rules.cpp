// SPDX-License-Identifier: MIT
// The level rules in the source's words: the header and start, the counts, the
// messages, the scene events, the tiles, the sprites, the portals and the portal tiles.
// The limits are the loader's own constants; the loader's verdict closes the list.
#include "common/level_rules.h"

#include <cinttypes>
#include <memory>

#include "common/level_rules_text.h"
#include "common/level_text_shared.h"
#include "common/text_cp1251.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/scene_script.h"
#include "world/texture_bank.h"
#include "world/textures.h"

using level_text::Format;
using level_text::HasPortals;
using level_text::HasScene;
using level_text::kOpCount;
using level_text::kOpNames;

namespace {

// Checks a LevelDocument against the game's rules and words each breach for the author of the
// level. CheckLevelRules runs a Checker over the header, the record counts, the scene, the tiles,
// the sprites and the portals; each step appends to one list of findings. Where a source's line
// table is given, record numbers are turned into lines and columns, otherwise these are 0. At the
// end the document is encoded and given to the game's own parser, whose verdict is added when the
// checks found nothing, and the list is sorted by line.
constexpr char kLineFeed = '\n';

// One test serves the start tile, the target of a move and the tile a portal stands on.
// StandingTiles names the same three codes in words, so the two must change together.
bool IsStandingTile(uint32_t code) {
    return code == TileEmpty || code == TileDoorOpen || code == TilePortal;
}

std::string StandingTiles() {
    return DescribeTile(TileEmpty) + ", " + DescribeTile(TileDoorOpen) + " or " +
           DescribeTile(TilePortal);
}

std::string TileAt(int32_t column, int32_t row) {
    return Format("tile (%d, %d)", column, row);
}

// "messages 0..2", "message 0" or "no messages", for a slot that does not exist.
std::string Existing(const char* what, size_t count) {
    // Zero is handled first, so count - 1 below cannot wrap; 3 messages give "0..2".
    if (count == 0) return Format("this level has no %ss", what);
    if (count == 1) return Format("this level has only %s 0", what);
    return Format("this level has %ss 0..%zu", what, count - 1);
}

// Reads up to the first zero or the full width, so a field without a terminator can be shown too.
// Line feeds are written as \n to keep the message on one line.
std::string QuotedText(const char* field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    std::string shown = Cp1251ToUtf8(std::string(field, n));
    std::string out = "\"";
    for (char c : shown) out += c == kLineFeed ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// Why a name breaks the rule shared by level and sound names, in words.
std::string NameFault(const char* name, int32_t maxBytes, const char* extension) {
    for (int32_t i = 0; i < maxBytes; ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (c == 0) {
            // At the terminator i is the name's length. No earlier byte was at fault, so a name
            // that is long enough can only have the wrong ending.
            if (i < kMinAssetNameChars) {
                return Format("is shorter than %d characters", kMinAssetNameChars);
            }
            return Format("does not end in %s", extension);
        }
        // c is unsigned, so bytes from 0x80 up compare as large numbers and land here instead of
        // looking like control bytes.
        if (c < 0x20 || c >= 0x7F) {
            // The strings behind both c_str() calls are temporaries that live until the end of
            // this statement; splitting it up would leave Format with a dangling pointer.
            return Format(
                "holds %s, and a name is plain ASCII",
                c < 0x20 ? Format("the control byte 0x%02X", c).c_str()
                         : ("the character " + Cp1251ToUtf8(std::string(1, static_cast<char>(c))))
                               .c_str());
        }
        if (std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) {
            return Format("holds '%c'%s", c,
                          c == '\\' || c == '/' ? ", and a name has no path" : "");
        }
    }
    // Reached when none of the bytes was zero or at fault, so the name fills its field.
    return Format("has no terminating zero within its %d bytes", maxBytes);
}

// The state of one run. The document and the line table are borrowed and must outlive it; lines is
// null when the level has no source, and out gathers the findings in the order the checks run.
struct Checker {
    const LevelDocument& doc;
    const LevelSourceLines* lines;
    std::vector<LevelDiagnostic> out;

    // The member pointer picks which list of the line table to read. The answer is 0 without a
    // source, and also for a record beyond the end of the list.
    int32_t LineOf(const std::vector<int32_t> LevelSourceLines::*list, size_t i) const {
        if (lines == nullptr) return 0;
        const std::vector<int32_t>& v = lines->*list;
        return i < v.size() ? v[i] : 0;
    }
    int32_t HeaderLine(int32_t LevelSourceLines::*field) const {
        return lines == nullptr ? 0 : lines->*field;
    }
    int32_t RowLine(int32_t row) const { return lines == nullptr ? 0 : lines->mapRows[row]; }
    // Each tile is one character in the source, so if a row's first tile is at column 5, tile 3 is
    // at column 8. A row that is not in the source gives 0.
    int32_t TileColumn(int32_t column, int32_t row) const {
        return lines == nullptr || lines->mapColumns[row] == 0 ? 0
                                                               : lines->mapColumns[row] + column;
    }

    // The severity keeps its default, Error, for each finding made here; the last step of
    // CheckLevelRules counts on that.
    void Add(int32_t line, DiagnosticSubject subject, int32_t index, std::string message,
             int32_t column = 0) {
        LevelDiagnostic d;
        d.line = line;
        d.column = column;
        d.subject = subject;
        d.index = index;
        d.message = std::move(message);
        out.push_back(std::move(d));
    }

    void Header() {
        const int32_t start = HeaderLine(&LevelSourceLines::start);
        if (doc.width != kMapSize) {
            Add(HeaderLine(&LevelSourceLines::width), DiagnosticSubject::Header, -1,
                Format("width %u: the game reads only maps %d tiles wide; remove the width line",
                       doc.width, kMapSize));
        }
        if (doc.height != kMapSize) {
            Add(HeaderLine(&LevelSourceLines::height), DiagnosticSubject::Header, -1,
                Format("height %u: the game reads only maps %d tiles high; remove the height "
                       "line",
                       doc.height, kMapSize));
        }
        // Stays true only if both coordinates are in range, because the tile lookup below would
        // otherwise read outside the map.
        bool onMap = true;
        if (doc.startX >= kMapSize) {
            Add(start, DiagnosticSubject::Header, -1,
                Format("start: column %u is outside the map; write a column 0..%d", doc.startX,
                       kMapSize - 1));
            onMap = false;
        }
        if (doc.startY >= kMapSize) {
            Add(start, DiagnosticSubject::Header, -1,
                Format("start: row %u is outside the map; write a row 0..%d", doc.startY,
                       kMapSize - 1));
            onMap = false;
        }
        if (doc.startAngle > kMaxAngle) {
            Add(start, DiagnosticSubject::Header, -1,
                Format("start: angle %u is above %u; angles run 0..%u (0 looks along +x, 128 "
                       "along +y)",
                       doc.startAngle, kMaxAngle, kMaxAngle));
        }
        if (onMap) {
            // Tiles are stored row by row: on a map 32 tiles wide, column 3 of row 2 is index 67.
            const uint8_t code = doc.tiles[doc.startY * kMapSize + doc.startX];
            if (!IsStandingTile(code)) {
                Add(start, DiagnosticSubject::Tile, doc.startY * kMapSize + doc.startX,
                    Format("start: %s is %s; the start must be on %s",
                           TileAt(doc.startX, doc.startY).c_str(), DescribeTile(code).c_str(),
                           StandingTiles().c_str()));
            }
        }
        // Versions without a scene do not use the flags, so there any value passes.
        if (HasScene(doc.version) && (doc.sceneFlags & ~kSceneAutoplay) != 0) {
            Add(HeaderLine(&LevelSourceLines::flags), DiagnosticSubject::Header, -1,
                Format("flags %u: write 0 (the scene starts when asked for) or %u (it starts by "
                       "itself when the level is entered)",
                       doc.sceneFlags, kSceneAutoplay));
        }
    }

    template <typename T>
    void Count(const std::vector<T>& records, size_t capacity, const char* what,
               const std::vector<int32_t> LevelSourceLines::*list, DiagnosticSubject subject) {
        // One finding covers the whole excess and points at the first record too many. With a
        // capacity of 8 and 10 records it names record 8 and says "2 too many".
        if (records.size() <= capacity) return;
        const size_t extra = records.size() - capacity;
        Add(LineOf(list, capacity), subject, static_cast<int32_t>(capacity),
            Format("%s %zu: a level holds at most %zu %ss (%s 0..%zu), so %s%s", what, capacity,
                   capacity, what, what, capacity - 1,
                   extra == 1 ? "this one is one too many" : "this one and the ones after it are ",
                   extra == 1 ? "" : Format("%zu too many", extra).c_str()));
    }

    void Messages() {
        for (size_t m = 0; m < doc.messages.size(); ++m) {
            // Read as unsigned, so that letters above code 127 are not taken for values below
            // kFirstMessageByte.
            const auto* text = reinterpret_cast<const uint8_t*>(doc.messages[m].text);
            const int32_t line = LineOf(&LevelSourceLines::messages, m);
            const int32_t n = static_cast<int32_t>(m);
            size_t length = 0;
            while (length < static_cast<size_t>(kMessageBytes) && text[length] != 0) ++length;
            // No zero was found in the field, so the text leaves no room for its terminator; its
            // characters are not looked at further.
            if (length == static_cast<size_t>(kMessageBytes)) {
                Add(line, DiagnosticSubject::Message, n,
                    Format("message %d has %d characters; a message holds at most %d characters "
                           "and the terminating zero",
                           n, kMessageBytes, kMessageBytes - 1));
                continue;
            }
            for (size_t i = 0; i < length; ++i) {
                if (text[i] != kLineFeed && text[i] < kFirstMessageByte) {
                    Add(line, DiagnosticSubject::Message, n,
                        Format("message %d: character %zu is the control byte 0x%02X; a message "
                               "holds line feeds (\\n) and characters from code %u up",
                               n, i + 1, text[i], kFirstMessageByte));
                    // One finding per message is enough; the first bad character is the one named.
                    break;
                }
            }
        }
    }

    std::string EventName(size_t i) const {
        const SceneEvent& ev = doc.events[i];
        // The name table has kOpCount entries, so an unknown opcode is shown by its number alone.
        return ev.opcode < kOpCount ? Format("event %zu (%s)", i, kOpNames[ev.opcode])
                                    : Format("event %zu", i);
    }

    // A slot of the message table named by a caption or sound event.
    bool Slot(size_t i, uint32_t slot, const char* what) {
        // Callers that go on to read the message rely on this answer: true means that slot is a
        // valid index into doc.messages.
        if (slot < doc.messages.size() && slot < static_cast<size_t>(kMaxMessages)) return true;
        Add(LineOf(&LevelSourceLines::events, i), DiagnosticSubject::Event, static_cast<int32_t>(i),
            Format("%s: message %u does not exist, so there is no %s to %s; %s",
                   EventName(i).c_str(), slot, what,
                   std::string(what) == "caption" ? "show" : "play",
                   Existing("message", doc.messages.size()).c_str()));
        return false;
    }

    void Ticks(size_t i, uint32_t ticks, const char* what) {
        if (ticks <= kMaxSceneTicks) return;
        Add(LineOf(&LevelSourceLines::events, i), DiagnosticSubject::Event, static_cast<int32_t>(i),
            Format("%s: %s of %u ticks; at most %u ticks (one tick a frame) are allowed",
                   EventName(i).c_str(), what, ticks, kMaxSceneTicks));
    }

    // A finding about event i.
    void AddEvent(size_t i, const std::string& message) {
        Add(LineOf(&LevelSourceLines::events, i), DiagnosticSubject::Event, static_cast<int32_t>(i),
            EventName(i) + ": " + message);
    }

    // Events are listed in the order they happen.
    void EventOrder(size_t i) {
        const SceneEvent& ev = doc.events[i];
        // Each event is compared with its direct neighbour only: with ticks 10, 5, 7 the event at
        // 5 is reported and the one at 7 is not. Equal ticks are in order.
        if (i == 0 || ev.tick >= doc.events[i - 1].tick) return;
        const int32_t previous = LineOf(&LevelSourceLines::events, i - 1);
        AddEvent(i, Format("tick %u comes before the tick %u of the event above it%s; events are "
                           "listed in the order they happen: give it a tick of %u or more, or "
                           "move it up",
                           ev.tick, doc.events[i - 1].tick,
                           previous > 0 ? Format(" (line %d)", previous).c_str() : "",
                           doc.events[i - 1].tick));
    }

    // A known opcode, and a flag only where the opcode takes one. False when the opcode
    // is unknown, so that nothing else of the event is checked.
    bool EventOpcode(size_t i) {
        const SceneEvent& ev = doc.events[i];
        if (ev.opcode >= kOpCount) {
            AddEvent(i, Format("opcode %u is unknown; the events are end, wait, move, turn, "
                               "caption, hidecaption, sound, fade and portal",
                               ev.opcode));
            return false;
        }
        // A sound accepts flag 0 or 1, the other opcodes only 0. A bad flag is reported but still
        // returns true, so the event's parameters are checked as well.
        if (ev.opcode == OpSound ? ev.flag > 1 : ev.flag != 0) {
            AddEvent(i, ev.opcode == OpSound ? Format("flag=%u; write loop or once", ev.flag)
                                             : Format("flag=%u: %s takes no flag; remove it",
                                                      ev.flag, kOpNames[ev.opcode]));
        }
        return true;
    }

    // A move's target: on the map, and a tile the camera can stand on.
    void MoveTarget(size_t i) {
        const SceneEvent& ev = doc.events[i];
        // Both axes are tested before giving up, so a target that is off the map in x and in y is
        // reported for each.
        bool inside = true;
        if (ev.p1 > kMaxPosition) {
            AddEvent(i, Format("x %u is outside the map; write 0..%u (%d units a tile)", ev.p1,
                               kMaxPosition, kTileUnits));
            inside = false;
        }
        if (ev.p2 > kMaxPosition) {
            AddEvent(i, Format("y %u is outside the map; write 0..%u (%d units a tile)", ev.p2,
                               kMaxPosition, kTileUnits));
            inside = false;
        }
        if (!inside) return;
        // Whole division turns units into tiles: a position five units past the start of column 2
        // is still column 2.
        const int32_t column = static_cast<int32_t>(ev.p1) / kTileUnits;
        const int32_t row = static_cast<int32_t>(ev.p2) / kTileUnits;
        const uint8_t code = doc.tiles[row * kMapSize + column];
        if (!IsStandingTile(code)) {
            AddEvent(i, Format("the target (%u, %u) lies in %s, which is %s; the camera can "
                               "move only onto %s",
                               ev.p1, ev.p2, TileAt(column, row).c_str(),
                               DescribeTile(code).c_str(), StandingTiles().c_str()));
        }
    }

    // A sound's message: it exists and holds a sound file's name.
    void SoundName(size_t i) {
        const SceneEvent& ev = doc.events[i];
        // The stop value names no message, so it is let through before the lookup. The text is
        // read below only once Slot has confirmed that the message exists.
        if (ev.p1 == kStopSoundSlot || !Slot(i, ev.p1, "sound")) return;
        const char* text = doc.messages[ev.p1].text;
        if (!IsValidAssetName(text, kSoundNameBytes, ".wav")) {
            AddEvent(i, Format("message %u, %s, is not a sound file name: it %s; write a "
                               "name of %d..%d characters ending in .wav, without a path (it "
                               "is looked up in assets/sounds/)",
                               ev.p1, QuotedText(text, kMessageBytes).c_str(),
                               NameFault(text, kSoundNameBytes, ".wav").c_str(), kMinAssetNameChars,
                               kSoundNameBytes - 1));
        }
    }

    // The parameters of event i by its opcode; returns how many ticks it lasts.
    uint32_t EventParameters(size_t i) {
        const SceneEvent& ev = doc.events[i];
        const size_t count = doc.events.size();
        switch (ev.opcode) {
        case OpEnd:
            // With 5 events and end at number 2, 5 - 2 - 1 = 2 events follow it.
            if (i + 1 != count) {
                AddEvent(i, Format("end must be the last event, and %zu event%s follow%s it",
                                   count - i - 1, count - i - 1 == 1 ? "" : "s",
                                   count - i - 1 == 1 ? "s" : ""));
            }
            return 0;
        case OpWait: Ticks(i, ev.p1, "a wait"); return ev.p1;
        case OpMove:
            MoveTarget(i);
            Ticks(i, ev.p3, "a move");
            return ev.p3;
        case OpTurn:
            if (ev.p1 > kMaxAngle) {
                AddEvent(i, Format("angle %u is above %u; angles run 0..%u", ev.p1, kMaxAngle,
                                   kMaxAngle));
            }
            Ticks(i, ev.p2, "a turn");
            return ev.p2;
        case OpCaption:
            Slot(i, ev.p1, "caption");
            Ticks(i, ev.p2, "a caption");
            return ev.p2;
        case OpSound: SoundName(i); return 0;
        case OpFade:
            if (ev.p1 > static_cast<uint32_t>(kFadeBlack)) {
                AddEvent(i, Format("level %u is above %u; a fade runs from 0 (none) to %u (black)",
                                   ev.p1, static_cast<uint32_t>(kFadeBlack),
                                   static_cast<uint32_t>(kFadeBlack)));
            }
            Ticks(i, ev.p2, "a fade");
            return ev.p2;
        case OpPortal:
            if (ev.p1 >= doc.portals.size()) {
                AddEvent(i, Format("portal %u does not exist; %s", ev.p1,
                                   Existing("portal", doc.portals.size()).c_str()));
            }
            return 0;
        // Opcodes without a case of their own have no parameters to check here and take no time.
        default: return 0;
        }
    }

    // An event that lasts ends within the scene's last tick.
    void EventEnd(size_t i, uint32_t duration) {
        const SceneEvent& ev = doc.events[i];
        // The sum is made in 64 bits, since in 32 bits 4294967290 + 10 would wrap to 4 and pass. A
        // duration above kMaxSceneTicks already has its finding from Ticks, so it is not reported
        // a second time.
        if (uint64_t{ev.tick} + duration > kLastSceneTick && duration <= kMaxSceneTicks) {
            AddEvent(i,
                     Format("it starts at tick %u and lasts %u ticks, so it ends at tick %" PRIu64
                            ", after the last tick a scene has, %u",
                            ev.tick, duration, uint64_t{ev.tick} + duration, kLastSceneTick));
        }
    }

    void Events() {
        const size_t count = doc.events.size();
        for (size_t i = 0; i < count; ++i) {
            EventOrder(i);
            // The parameters of an unknown opcode have no known meaning, so only its order and its
            // opcode are reported.
            if (!EventOpcode(i)) continue;
            EventEnd(i, EventParameters(i));
        }
        // A level without events has no scene and needs no end. Otherwise the advice reuses the
        // last event's tick, which keeps the list in order.
        if (count > 0 && doc.events.back().opcode != OpEnd) {
            const SceneEvent& last = doc.events.back();
            Add(LineOf(&LevelSourceLines::events, count - 1), DiagnosticSubject::Event,
                static_cast<int32_t>(count - 1),
                Format("%s is the last event, but a scene ends with an end event: add "
                       "\"event %u end\" after it",
                       EventName(count - 1).c_str(), last.tick));
        }
    }

    void Tiles() {
        for (int32_t i = 0; i < kTileCount; ++i) {
            // The reverse of row * kMapSize + column: with a width of 32, index 67 is column 3 of
            // row 2.
            const int32_t column = i % kMapSize;
            const int32_t row = i / kMapSize;
            if (doc.tiles[i] > kMaxTileCode) {
                Add(RowLine(row), DiagnosticSubject::Tile, i,
                    Format("%s: code %u is above %u; write one of . 1-9 A-F in the map",
                           TileAt(column, row).c_str(), doc.tiles[i], kMaxTileCode),
                    TileColumn(column, row));
            }
        }
    }

    void Sprites() {
        for (size_t i = 0; i < doc.sprites.size(); ++i) {
            // A copy, because version 1 positions are scaled down for the checks while the
            // document must keep its stored values for encoding.
            SpriteRecord s = doc.sprites[i];
            const int32_t line = LineOf(&LevelSourceLines::sprites, i);
            const auto n = static_cast<int32_t>(i);
            auto add = [&](const std::string& message) {
                Add(line, DiagnosticSubject::Sprite, n, Format("sprite %zu: ", i) + message);
            };
            const char* stored = "";
            if (doc.version == 1) {
                // After the shift a version 1 position is in the same units as later ones, so the
                // range checks and the numbers in their messages fit both.
                s.x >>= kVersion1PositionShift;
                s.y >>= kVersion1PositionShift;
                stored = " (version 1 stores the position times 65536)";
            }
            // The sign is tested first, so the cast to unsigned is made only on values from 0 up.
            if (s.x < 0 || static_cast<uint32_t>(s.x) > kMaxPosition) {
                add(Format("x %d is outside the map; write 0..%u (%d units a tile)%s", s.x,
                           kMaxPosition, kTileUnits, stored));
            }
            if (s.y < 0 || static_cast<uint32_t>(s.y) > kMaxPosition) {
                add(Format("y %d is outside the map; write 0..%u (%d units a tile)%s", s.y,
                           kMaxPosition, kTileUnits, stored));
            }
            if (s.texture > kMaxTileCode) {
                add(Format("texture %u is not a texture slot; write 0..%d (the generated "
                           "pictures: %d lamp, %d barrel, %d pillar)",
                           s.texture, kTextureSlots - 1, kLampSlot, kBarrelSlot, kPillarSlot));
            }
            // The scale is fixed point with 0x10000 as 1.0, so 0x18000 is one and a half. A
            // negative value is printed in decimal, where its sign shows, and other values in
            // hexadecimal.
            if (s.scale < 0 || s.scale > kMaxScale) {
                add(Format("scale %s is outside 0..0x%X (0x10000 is 1.0; 0 is drawn as 1.0)",
                           s.scale < 0 ? Format("%d", s.scale).c_str()
                                       : Format("0x%X", static_cast<uint32_t>(s.scale)).c_str(),
                           static_cast<uint32_t>(kMaxScale)));
            }
        }
    }

    // A finding about portal i.
    void AddPortal(size_t i, const std::string& message) {
        Add(LineOf(&LevelSourceLines::portals, i), DiagnosticSubject::Portal,
            static_cast<int32_t>(i), Format("portal %zu: ", i) + message);
    }

    // The record's own fields: its tile, arrival, fade and destination name. Returns
    // whether its tile is on the map.
    bool PortalFields(size_t i) {
        const PortalRecord& p = doc.portals[i];
        // The result goes back to Portals, which calls PortalTile only when the tile is on the
        // map. The remaining fields are checked either way, so one portal can collect several
        // findings.
        const bool onMap = p.tileX < kMapSize && p.tileY < kMapSize;
        if (!onMap) {
            AddPortal(i, Format("its %s is outside the map; write a column and a row 0..%d",
                                TileAt(p.tileX, p.tileY).c_str(), kMapSize - 1));
        }
        // Only the range of the arrival is judged; which tile lies there is a matter of the
        // destination level, which is not opened here.
        if (p.destX >= kMapSize || p.destY >= kMapSize) {
            AddPortal(i, Format("the arrival %s is outside the map; write a column and a row 0..%d",
                                TileAt(p.destX, p.destY).c_str(), kMapSize - 1));
        }
        if (p.destAngle > kMaxAngle) {
            AddPortal(i, Format("the arrival angle %u is above %u; angles run 0..%u", p.destAngle,
                                kMaxAngle, kMaxAngle));
        }
        if (p.fade > kMaxPortalFade) {
            AddPortal(i,
                      Format("fade %u; write 1 (fade out and in) or 0 (change at once)", p.fade));
        }
        if (!IsValidAssetName(p.destName, kLevelNameBytes, ".dat")) {
            AddPortal(i, Format("the destination %s is not a level name: it %s; write a name of "
                                "%d..%d characters ending in .dat, without a path (it is looked "
                                "up in assets/)",
                                QuotedText(p.destName, kLevelNameBytes).c_str(),
                                NameFault(p.destName, kLevelNameBytes, ".dat").c_str(),
                                kMinAssetNameChars, kLevelNameBytes - 1));
        }
        return onMap;
    }

    // The tile portal i stands on: a standing tile, and no other portal's. owner[tile]
    // is the portal standing there, -1 for none yet.
    void PortalTile(size_t i, int32_t (&owner)[kTileCount]) {
        const PortalRecord& p = doc.portals[i];
        // Needs a tile inside the map, which PortalFields has established; the index is used on
        // both doc.tiles and owner.
        const int32_t tile = p.tileY * kMapSize + p.tileX;
        if (!IsStandingTile(doc.tiles[tile])) {
            AddPortal(i, Format("it stands on %s, which is %s in the map; a portal stands on %s",
                                TileAt(p.tileX, p.tileY).c_str(),
                                DescribeTile(doc.tiles[tile]).c_str(), StandingTiles().c_str()));
        }
        // The first portal keeps the tile, so if portals 0, 2 and 5 share one, the findings for 2
        // and 5 both name portal 0.
        if (owner[tile] >= 0) {
            const int32_t first = LineOf(&LevelSourceLines::portals, owner[tile]);
            AddPortal(i, Format("%s already has portal %d%s; a tile holds one portal",
                                TileAt(p.tileX, p.tileY).c_str(), owner[tile],
                                first > 0 ? Format(" (line %d)", first).c_str() : ""));
        } else {
            owner[tile] = static_cast<int32_t>(i);
        }
    }

    // Every portal tile of the map has a record standing on it.
    void UnlinkedPortalTiles(const int32_t (&owner)[kTileCount]) {
        for (int32_t i = 0; i < kTileCount; ++i) {
            // Run after the portals have claimed their tiles. The rule holds in this direction
            // only: a portal may also stand on an empty tile or an open door.
            if (doc.tiles[i] != TilePortal || owner[i] >= 0) continue;
            const int32_t column = i % kMapSize;
            const int32_t row = i / kMapSize;
            Add(RowLine(row), DiagnosticSubject::Tile, i,
                Format("%s is %s, but no portal record stands there; add \"portal %d %d "
                       "\\\"LEVEL.dat\\\" COLUMN ROW ANGLE FADE\" or change the tile",
                       TileAt(column, row).c_str(), DescribeTile(TilePortal).c_str(), column, row),
                TileColumn(column, row));
        }
    }

    void Portals() {
        int32_t owner[kTileCount];
        // Portal numbers start at 0, so an unclaimed tile needs -1 as its mark.
        for (int32_t& o : owner) o = -1;
        for (size_t i = 0; i < doc.portals.size(); ++i) {
            // A portal off the map claims no tile, so the portal tile it was meant for is reported
            // as unlinked as well.
            if (PortalFields(i)) PortalTile(i, owner);
        }
        UnlinkedPortalTiles(owner);
    }
};

} // namespace

std::string DescribeTile(uint32_t code) {
    // Indexed by tile code, so the order matters, and a raised kMaxTileCode needs a name added
    // here for each new code.
    static const char* const kNames[] = {
        "empty",        "brick wall",   "wooden wall",  "stone wall",  "metal wall", "closed door",
        "open door",    "striped wall", "glass",        "marble wall", "portal",     "pack wall 11",
        "pack wall 12", "pack wall 13", "pack wall 14", "pack wall 15"};
    if (code > kMaxTileCode) return Format("code %u", code);
    // The character the map uses for the code: 0 is a dot, 9 is '9' and 10 is 'A', so code 10
    // reads 'A' (portal).
    const char c = code == 0   ? '.'
                   : code <= 9 ? static_cast<char>('0' + code)
                               : static_cast<char>('A' + code - 10);
    return Format("'%c' (%s)", c, kNames[code]);
}

std::vector<LevelDiagnostic> CheckLevelRules(const LevelDocument& doc,
                                             const LevelSourceLines* lines) {
    Checker c{doc, lines, {}};
    c.Header();
    // The counts are checked in any version, even for lists which that version does not write to
    // its file.
    c.Count(doc.sprites, kMaxSprites, "sprite", &LevelSourceLines::sprites,
            DiagnosticSubject::Sprite);
    c.Count(doc.portals, kMaxPortals, "portal", &LevelSourceLines::portals,
            DiagnosticSubject::Portal);
    c.Count(doc.events, kMaxEvents, "event", &LevelSourceLines::events, DiagnosticSubject::Event);
    c.Count(doc.messages, kMaxMessages, "message", &LevelSourceLines::messages,
            DiagnosticSubject::Message);
    // Messages and events are looked at only where the version has a scene; EncodeLevel leaves
    // them out of the others.
    if (HasScene(doc.version)) {
        c.Messages();
        c.Events();
    }
    c.Tiles();
    c.Sprites();
    if (HasPortals(doc.version)) c.Portals();

    // The loader decides; should it reject what the words above do not cover, its own
    // words say why.
    const std::vector<uint8_t> bytes = EncodeLevel(doc);
    auto staging = std::make_unique<LoaderStaging>();
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    const LevelCheck verdict = ParseLevel(source, *staging, kUseStartPose, 0, 0, staged);
    // Each finding above is an error, so a count of 0 means an empty list. When something was
    // found, the loader's verdict would most likely repeat it in less helpful words and is
    // dropped.
    if (verdict.error != LevelError::None && CountErrors(c.out) == 0) {
        c.Add(0, DiagnosticSubject::Source, -1,
              "the game rejects this level: " + DescribeLevelCheck(verdict));
    }
    // Without a source each line is 0, and the stable sort leaves the findings in the order of the
    // checks.
    SortDiagnostics(c.out);
    return c.out;
}
