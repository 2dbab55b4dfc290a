// A LevelDocument as level source text: what `taruk-level dump` prints, written so that
// parsing it gives back the same document.
#include "common/level_text.h"

#include <algorithm>
#include <cstdint>

#include "common/level_text_shared.h"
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
    constexpr uint32_t kNoBreakSpace = 0x00A0;
    constexpr uint32_t kSoftHyphen = 0x00AD;
    return character == kNoBreakSpace || character == kSoftHyphen;
}

// A fixed-width text field as a quoted string: the bytes up to the last non-zero one,
// so a name with leftovers after its terminator keeps them ("a.dat\0old"). Code page
// 1251 characters are written in UTF-8, control bytes and 0x98 as escapes.
std::string Quote(const char* field, size_t width) {
    size_t end = width;
    while (end > 0 && field[end - 1] == 0) --end;
    std::string out = "\"";
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<uint8_t>(field[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == 0) {
            out += "\\0";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (uint32_t character = 0;
                   c >= 0x80 && Cp1251ToUnicode(c, character) && !IsInvisible(character)) {
            AppendUtf8(character, out);
        } else {
            out += Format("\\x%02X", c);
        }
    }
    return out + "\"";
}

char TileChar(uint8_t code) {
    if (code == 0) return '.';
    if (code <= 9) return static_cast<char>('0' + code);
    if (code <= kMaxTileCode) return static_cast<char>('A' + code - 10);
    return '?';
}

std::string Hex(uint32_t v) {
    return Format("0x%X", v);
}

std::string Colour(uint32_t v) {
    return (v >> 24) != 0 ? Format("0x%08X", v) : Format("0x%06X", v);
}

// The header's lines, each field only where it differs from what the format implies.
void PrintHeader(const LevelDocument& doc, std::string& s) {
    s += Format("version %u\n", doc.version);
    if (doc.width != kMapSize) s += Format("width %u\n", doc.width);
    if (doc.height != kMapSize) s += Format("height %u\n", doc.height);
    s += Format("start %u %u %u\n", doc.startX, doc.startY, doc.startAngle);
    s += "ceiling " + Colour(doc.ceilingColour) + "\n";
    s += "floor " + Colour(doc.floorColour) + "\n";
    if (HasScene(doc.version)) {
        s += Format("flags %u\n", doc.sceneFlags);
    } else if (doc.sceneFlags != 0) {
        s += Format("ignored-flags %u\n", doc.sceneFlags);
    }
    if (!HasPortals(doc.version) && doc.portalCountField != 0) {
        s += Format("ignored-portal-count %u\n", doc.portalCountField);
    }
    if (!HasScene(doc.version) && doc.eventCountField != 0) {
        s += Format("ignored-event-count %u\n", doc.eventCountField);
    }
    if (!HasScene(doc.version) && doc.messageCountField != 0) {
        s += Format("ignored-message-count %u\n", doc.messageCountField);
    }
    if (doc.reserved != 0) s += "reserved " + Hex(doc.reserved) + "\n";
}

// The map, a character a tile, then the tiles whose code has no character.
void PrintMap(const LevelDocument& doc, std::string& s) {
    s += "\nmap\n";
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t column = 0; column < kMapSize; ++column) {
            s += TileChar(doc.tiles[row * kMapSize + column]);
        }
        s += '\n';
    }
    for (int32_t i = 0; i < kTileCount; ++i) {
        if (doc.tiles[i] > kMaxTileCode) {
            s += Format("tile %d %d %u\n", i % kMapSize, i / kMapSize, doc.tiles[i]);
        }
    }
}

void PrintSprites(const LevelDocument& doc, std::string& s) {
    if (!doc.sprites.empty()) s += "\n# sprite X Y TEXTURE SCALE\n";
    for (const SpriteRecord& sp : doc.sprites) {
        s += Format("sprite %d %d %u ", sp.x, sp.y, sp.texture);
        s += sp.scale >= 0 ? Hex(static_cast<uint32_t>(sp.scale)) : Format("%d", sp.scale);
        if (sp.distanceSq != 0) s += Format(" distance=%d", sp.distanceSq);
        if (sp.reserved != 0) s += " reserved=" + Hex(sp.reserved);
        s += '\n';
    }
}

void PrintPortals(const LevelDocument& doc, std::string& s) {
    if (!doc.portals.empty())
        s += "\n# portal TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE\n";
    for (const PortalRecord& p : doc.portals) {
        s += Format("portal %u %u ", p.tileX, p.tileY) + Quote(p.destName, kLevelNameBytes);
        s += Format(" %u %u %u %u", p.destX, p.destY, p.destAngle, p.fade);
        if (p.reserved != 0) s += Format(" reserved=%u", p.reserved);
        s += '\n';
    }
}

// One event: its name and positional parameters, then the parameters and flag its
// opcode does not name, as p1=, p2=, p3=, flag=.
void PrintEvent(const SceneEvent& ev, std::string& s) {
    s += Format("event %u ", ev.tick);
    const uint32_t params[3] = {ev.p1, ev.p2, ev.p3};
    int positional = 0;
    bool flagShown = false;
    if (ev.opcode < kOpCount) {
        s += kOpNames[ev.opcode];
        // At most the three parameters an event has.
        positional = std::min(static_cast<int>(kOpShapes[ev.opcode].positional), 3);
        if (ev.opcode == OpSound) {
            s += ev.p1 == kStopSoundSlot ? " stop" : Format(" %u", ev.p1);
            if (ev.flag == 1) s += " loop";
            flagShown = ev.flag <= 1;
        } else {
            for (int i = 0; i < positional; ++i) s += Format(" %u", params[i]);
        }
    } else {
        s += Format("%u", ev.opcode);
    }
    for (int i = positional; i < 3; ++i) {
        if (params[i] != 0) s += Format(" p%d=%u", i + 1, params[i]);
    }
    if (!flagShown && ev.flag != 0) s += Format(" flag=%u", ev.flag);
    s += '\n';
}

void PrintScene(const LevelDocument& doc, std::string& s) {
    if (!doc.events.empty()) s += "\n# event TICK OPCODE PARAMETERS\n";
    for (const SceneEvent& ev : doc.events) PrintEvent(ev, s);
    if (!doc.messages.empty()) s += "\n# message SLOT \"TEXT\"\n";
    for (size_t i = 0; i < doc.messages.size(); ++i) {
        s += Format("message %zu ", i) + Quote(doc.messages[i].text, kMessageBytes) + "\n";
    }
}

} // namespace

std::string PrintLevelText(const LevelDocument& doc) {
    std::string s = "# TARUK level source. Build it with: taruk-level build SOURCE -o LEVEL.dat\n";
    PrintHeader(doc, s);
    PrintMap(doc, s);
    PrintSprites(doc, s);
    PrintPortals(doc, s);
    PrintScene(doc, s);
    return s;
}
