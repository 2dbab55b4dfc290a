// SPDX-License-Identifier: MIT
// A LevelDocument as level source text: what `taruk-level dump` prints, written so that
// parsing it gives back the same document.
#include "common/level_text.h"

#include <cstdint>

#include "common/level_text_shared.h"
#include "common/level_text_statements.h"
#include "common/text_cp1251.h"
#include "world/scene_script.h"

using level_text::Format;
using level_text::HasPortals;
using level_text::HasScene;
using level_text::kOpCount;
using level_text::kOpNames;
using level_text::kOpShapes;

namespace {

// Characters that would not show in the source; they are written as escapes.
bool IsInvisible(uint32_t character) {
    // These are Unicode code points, not code page bytes, because Quote calls this after
    // converting the byte. A byte that maps to one of them falls through to the \xNN escape
    // instead of being written as UTF-8.
    constexpr uint32_t kNoBreakSpace = 0x00A0;
    constexpr uint32_t kSoftHyphen = 0x00AD;
    return character == kNoBreakSpace || character == kSoftHyphen;
}

// A fixed-width text field as a quoted string: the bytes up to the last non-zero one,
// so a name with leftovers after its terminator keeps them ("a.dat\0old"). Code page
// 1251 characters are written in UTF-8, control bytes and 0x98 as escapes.
std::string Quote(const char* field, size_t width) {
    // Trims from the end rather than stopping at the first zero, so only trailing zeros are lost.
    // A field of all zeros gives "", and a field with no terminator is still bounded by width.
    size_t end = width;
    while (end > 0 && field[end - 1] == 0) --end;
    std::string out = "\"";
    for (size_t i = 0; i < end; ++i) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative and
        // miss the range tests below.
        const auto c = static_cast<uint8_t>(field[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == 0) {
            // Only zeros inside the text get here, since the trailing ones were trimmed.
            out += "\\0";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (uint32_t character = 0;
                   c >= 0x80 && Cp1251ToUnicode(c, character) && !IsInvisible(character)) {
            AppendUtf8(character, out);
        } else {
            // What is left: control bytes other than newline, 0x7F, bytes with no Unicode mapping
            // and the invisible characters. The byte itself is written with two digits, so 7
            // becomes \x07.
            out += Format("\\x%02X", c);
        }
    }
    return out + "\"";
}

// One character per tile keeps map rows aligned. A code above kMaxTileCode becomes '?', which
// loses its value, so PrintLevelText adds a tile statement for each such cell.
char TileChar(uint8_t code) {
    if (code == 0) return '.';
    if (code <= 9) return static_cast<char>('0' + code);
    // Letters continue after the digits: 10 gives 'A' and 12 gives 'C'.
    if (code <= kMaxTileCode) return static_cast<char>('A' + code - 10);
    return '?';
}

std::string Hex(uint32_t v) {
    return Format("0x%X", v);
}

// Six digits are enough while the top byte is zero: 0x00FF8000 prints as 0xFF8000. With a non-zero
// top byte all eight digits are written, so that byte is not dropped.
std::string Colour(uint32_t v) {
    return (v >> 24) != 0 ? Format("0x%08X", v) : Format("0x%06X", v);
}

// Each opcode's positional parameters, then the rest as options.
std::string EventParameters(const SceneEvent& ev) {
    std::string s;
    const uint32_t params[3] = {ev.p1, ev.p2, ev.p3};
    // Stays 0 for an opcode outside the table, so all its non-zero parameters come out as named
    // options.
    int positional = 0;
    bool flagShown = false;
    if (ev.opcode < kOpCount) {
        s += kOpNames[ev.opcode];
        positional = kOpShapes[ev.opcode].positional;
        if (ev.opcode == OpSound) {
            s += ev.p1 == kStopSoundSlot ? " stop" : Format(" %u", ev.p1);
            if (ev.flag == 1) s += " loop";
            // Flag 0 needs no text and flag 1 was written as "loop". A larger value is left for
            // the flag= option at the end.
            flagShown = ev.flag <= 1;
        } else {
            for (int i = 0; i < positional && i < 3; ++i) s += Format(" %u", params[i]);
        }
    } else {
        // An opcode without a name is written as its number, so the event is still kept.
        s += Format("%u", ev.opcode);
    }
    // Option names count from 1: with one positional parameter, p2 = 0 and p3 = 7, this adds only
    // " p3=7". OpSound passes through here too, so its positional count in kOpShapes has to cover
    // p1, or a non-zero p1 would be written twice.
    for (int i = positional; i < 3; ++i) {
        if (params[i] != 0) s += Format(" p%d=%u", i + 1, params[i]);
    }
    if (!flagShown && ev.flag != 0) s += Format(" flag=%u", ev.flag);
    return s;
}

// The header statements in the order the printer writes them, each with whether a
// document needs it written (the others are at the value their absence gives).
struct HeaderOrder {
    SourceStatement statement;
    bool (*written)(const LevelDocument& doc);
};
// The array order is the output order. A header statement missing from this table is not printed
// by PrintLevelText, and PrinterWritesHeader returns false for it.
constexpr HeaderOrder kHeaderOrder[] = {
    {SourceStatement::Version, [](const LevelDocument&) { return true; }},
    {SourceStatement::Width, [](const LevelDocument& d) { return d.width != kMapSize; }},
    {SourceStatement::Height, [](const LevelDocument& d) { return d.height != kMapSize; }},
    {SourceStatement::Start, [](const LevelDocument&) { return true; }},
    {SourceStatement::Ceiling, [](const LevelDocument&) { return true; }},
    {SourceStatement::Floor, [](const LevelDocument&) { return true; }},
    {SourceStatement::Flags,
     [](const LevelDocument& d) { return HasScene(d.version) || d.sceneFlags != 0; }},
    {SourceStatement::IgnoredPortalCount,
     [](const LevelDocument& d) { return !HasPortals(d.version) && d.portalCountField != 0; }},
    {SourceStatement::IgnoredEventCount,
     [](const LevelDocument& d) { return !HasScene(d.version) && d.eventCountField != 0; }},
    {SourceStatement::IgnoredMessageCount,
     [](const LevelDocument& d) { return !HasScene(d.version) && d.messageCountField != 0; }},
    {SourceStatement::Reserved, [](const LevelDocument& d) { return d.reserved != 0; }},
};

} // namespace

char LevelTileChar(uint8_t code) {
    return TileChar(code);
}

// Formats the statement without a newline and without asking whether it is needed, so a value at
// its default is still printed. An ignored count gives an empty string when the document's version
// really has that section.
std::string PrintHeaderStatement(const LevelDocument& doc, SourceStatement statement) {
    const bool scene = HasScene(doc.version);
    switch (statement) {
    case SourceStatement::Version: return Format("version %u", doc.version);
    case SourceStatement::Width: return Format("width %u", doc.width);
    case SourceStatement::Height: return Format("height %u", doc.height);
    case SourceStatement::Start:
        return Format("start %u %u %u", doc.startX, doc.startY, doc.startAngle);
    case SourceStatement::Ceiling: return "ceiling " + Colour(doc.ceilingColour);
    case SourceStatement::Floor: return "floor " + Colour(doc.floorColour);
    case SourceStatement::Flags:
        // The version picks the keyword for the same field: sceneFlags of 3 prints as "flags 3"
        // with a scene and "ignored-flags 3" without.
        return Format(scene ? "flags %u" : "ignored-flags %u", doc.sceneFlags);
    case SourceStatement::IgnoredPortalCount:
        return HasPortals(doc.version) ? ""
                                       : Format("ignored-portal-count %u", doc.portalCountField);
    case SourceStatement::IgnoredEventCount:
        return scene ? "" : Format("ignored-event-count %u", doc.eventCountField);
    case SourceStatement::IgnoredMessageCount:
        return scene ? "" : Format("ignored-message-count %u", doc.messageCountField);
    case SourceStatement::Reserved: return "reserved " + Hex(doc.reserved);
    default: return "";
    }
}

// Shares the predicates of kHeaderOrder with PrintLevelText, so both agree on which statements
// appear.
bool PrinterWritesHeader(const LevelDocument& doc, SourceStatement statement) {
    for (const HeaderOrder& h : kHeaderOrder) {
        if (h.statement == statement) return h.written(doc);
    }
    return false;
}

// row must be from 0 to kMapSize - 1. Tiles are stored row by row, and the full kMapSize columns
// are printed whatever doc.width says.
std::string PrintMapRow(const LevelDocument& doc, int32_t row) {
    std::string s;
    for (int32_t column = 0; column < kMapSize; ++column) {
        s += TileChar(doc.tiles[row * kMapSize + column]);
    }
    return s;
}

// Reverses the row-by-row index: 2 * kMapSize + 5 prints as column 5, row 2.
std::string PrintTileStatement(int32_t index, uint8_t code) {
    return Format("tile %d %d %u", index % kMapSize, index / kMapSize, code);
}

std::string PrintSpriteStatement(const SpriteRecord& sp) {
    std::string s = Format("sprite %d %d %u ", sp.x, sp.y, sp.texture);
    // A negative scale is written in decimal, because the unsigned cast would turn -1 into
    // 0xFFFFFFFF. Other values are in hex, so 65536 prints as 0x10000.
    s += sp.scale >= 0 ? Hex(static_cast<uint32_t>(sp.scale)) : Format("%d", sp.scale);
    if (sp.distanceSq != 0) s += Format(" distance=%d", sp.distanceSq);
    if (sp.reserved != 0) s += " reserved=" + Hex(sp.reserved);
    return s;
}

std::string PrintPortalStatement(const PortalRecord& p) {
    std::string s = Format("portal %u %u ", p.tileX, p.tileY) + Quote(p.destName, kLevelNameBytes);
    s += Format(" %u %u %u %u", p.destX, p.destY, p.destAngle, p.fade);
    if (p.reserved != 0) s += Format(" reserved=%u", p.reserved);
    return s;
}

std::string PrintEventStatement(const SceneEvent& ev) {
    return Format("event %u ", ev.tick) + EventParameters(ev);
}

// slot is the message's position in doc.messages. Messages with empty text are printed as well, so
// the numbering has no gaps.
std::string PrintMessageStatement(size_t slot, const SceneMessage& m) {
    return Format("message %zu ", slot) + Quote(m.text, kMessageBytes);
}

const char* RecordHeading(SourceStatement statement) {
    switch (statement) {
    case SourceStatement::Sprite: return "# sprite X Y TEXTURE SCALE";
    case SourceStatement::Portal:
        return "# portal TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE";
    case SourceStatement::Event: return "# event TICK OPCODE PARAMETERS";
    case SourceStatement::Message: return "# message SLOT \"TEXT\"";
    default: return "";
    }
}

namespace {

// A record list after a blank line and its heading, when there is any record.
template <typename Record, typename Print>
void AppendRecords(std::string& s, SourceStatement statement, const std::vector<Record>& records,
                   Print print) {
    // Returning before the heading keeps an empty list from leaving any trace in the output.
    if (records.empty()) return;
    s += "\n";
    s += RecordHeading(statement);
    s += "\n";
    // The index is passed to every printer, but only the message one uses it, as the slot number.
    for (size_t i = 0; i < records.size(); ++i) s += print(i, records[i]) + "\n";
}

} // namespace

std::string PrintLevelText(const LevelDocument& doc) {
    std::string s = "# TARUK level source. Build it with: taruk-level build SOURCE -o LEVEL.dat\n";
    for (const HeaderOrder& h : kHeaderOrder) {
        if (h.written(doc)) s += PrintHeaderStatement(doc, h.statement) + "\n";
    }
    s += "\nmap\n";
    for (int32_t row = 0; row < kMapSize; ++row) s += PrintMapRow(doc, row) + "\n";
    // Runs after the whole map, giving the exact code of each cell that a row could only show as
    // '?'.
    for (int32_t i = 0; i < kTileCount; ++i) {
        if (doc.tiles[i] > kMaxTileCode) s += PrintTileStatement(i, doc.tiles[i]) + "\n";
    }
    AppendRecords(s, SourceStatement::Sprite, doc.sprites,
                  [](size_t, const SpriteRecord& r) { return PrintSpriteStatement(r); });
    AppendRecords(s, SourceStatement::Portal, doc.portals,
                  [](size_t, const PortalRecord& r) { return PrintPortalStatement(r); });
    AppendRecords(s, SourceStatement::Event, doc.events,
                  [](size_t, const SceneEvent& r) { return PrintEventStatement(r); });
    AppendRecords(s, SourceStatement::Message, doc.messages,
                  [](size_t i, const SceneMessage& r) { return PrintMessageStatement(i, r); });
    return s;
}
