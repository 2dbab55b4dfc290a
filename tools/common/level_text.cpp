// Level files to and from the level source text, and the loader's rule codes in words.
#include "common/level_text.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/fixed.h"
#include "scene/scene_state.h"

namespace {

// Converts levels between three forms and puts the loader's checks into words. DecodeLevel reads
// file bytes into a LevelDocument and PrintLevelText writes that as source text; ParseLevelText
// and EncodeLevel go the other way. Decoding and parsing refuse what the layout or the text format
// cannot express, but let values through that break the game's own limits, so a faulty level can
// still be shown and edited. Header fields that a version ignores are kept in the document, so
// they survive the round trip. The version decides which records exist, so each direction settles
// it before the records.
constexpr char kMagic[4] = {'T', 'K', 'L', 'V'};
// The p1 of a sound event that the source text writes as the word "stop"; the printer and the
// parser both translate it.
constexpr uint32_t kStopSound = 0xFFFFFFFFu;

// The attribute lets the compiler check the arguments against the format: the format is argument 1
// and its values start at 2. It stands on a separate declaration because GCC does not take it in
// this place on a definition.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    // vsnprintf cuts the result at 511 characters plus the terminating zero instead of writing
    // past the buffer.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// Whether portal records follow in the file. Decoding, encoding, printing and parsing all ask
// here, so that they agree on the layout; the header has the count field in version 1 too.
bool HasPortals(uint16_t version) {
    return version >= 2;
}
// Whether the file carries scene events and messages. As with portals, older headers still have
// the two count fields, and their values are kept apart as ignored counts.
bool HasScene(uint16_t version) {
    return version >= kLevelSceneVersion;
}

// --- bytes ----------------------------------------------------------------------

const char* const kOpNames[] = {"end",         "wait",  "move", "turn",  "caption",
                                "hidecaption", "sound", "fade", "portal"};
// The opcode is the index into both kOpNames and kOpShapes, so the order of the entries is part of
// the file format. A new opcode needs an entry in each table and a higher count; kOpNames takes
// its size from its list and is not checked against this number.
constexpr int kOpCount = 9;

// The parameters an opcode takes by position, in order; the rest are written as key=value.
struct OpShape {
    uint8_t positional; // how many of p1, p2, p3
};
// Move has 3, so p1, p2 and p3 stand bare after its name. Wait has 1: p1 stands bare, and a p2 of
// 5 would be written as p2=5.
constexpr OpShape kOpShapes[kOpCount] = {{0}, {1}, {3}, {2}, {2}, {0}, {1}, {2}, {1}};

} // namespace

// Reads a level file of `size` bytes. On failure it returns false with the reason in `error`; doc
// is untouched if the header is short or the magic or version is wrong, but already holds the
// header values if the size does not fit.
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
    // kMagic has four characters and no terminating zero, so it is compared by length and not as a
    // string.
    if (std::memcmp(h.magic, kMagic, 4) != 0) {
        error = "not a level file: it does not begin with \"TKLV\"";
        return false;
    }
    // Checked before a count is used, because the version decides which records the counts stand
    // for.
    if (h.version < 1 || h.version > kLevelMaxVersion) {
        error = Format("version %u is not 1..4, so the layout of the file is unknown", h.version);
        return false;
    }
    // Clears what an earlier level left in the document, such as ignored counts that this version
    // would not overwrite.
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
    // A count the version does not use is taken as 0, so no records are expected for it, whatever
    // the header says.
    const uint32_t portals = HasPortals(h.version) ? h.portalCount : 0;
    const uint32_t events = HasScene(h.version) ? h.eventCount : 0;
    const uint32_t messages = HasScene(h.version) ? h.messageCount : 0;
    // The unused count is still kept. A version 1 file with 7 in this field gets no portals, but
    // prints "ignored-portal-count 7" and encodes to the same bytes again.
    if (!HasPortals(h.version)) doc.portalCountField = h.portalCount;
    if (!HasScene(h.version)) {
        doc.eventCountField = h.eventCount;
        doc.messageCountField = h.messageCount;
    }
    // The fixed part is the header and the tile map. The sizes are widened first so that the
    // products are worked out in 64 bits even where size_t has 32.
    const uint64_t expected = kLevelFixedBytes + uint64_t{sizeof(SpriteRecord)} * sprites +
                              uint64_t{sizeof(PortalRecord)} * portals +
                              uint64_t{sizeof(SceneEvent)} * events +
                              uint64_t{sizeof(SceneMessage)} * messages;
    // The size must match exactly, so both a cut file and one with extra bytes at the end are
    // refused. The copies below do not test bounds; this comparison is what keeps them inside
    // `data`, and it comes before memory is set aside for the records.
    if (size != expected) {
        error = Format("the file has %zu bytes; its header's counts (%u sprites, %u portals, %u "
                       "events, %u messages) need %" PRIu64,
                       size, sprites, portals, events, messages, expected);
        return false;
    }
    const uint8_t* p = data + kLevelHeaderBytes;
    auto take = [&p](void* to, size_t n) {
        if (n != 0) std::memcpy(to, p, n); // an empty vector's data() may be null
        p += n;
    };
    // The vectors need their final length before the copying, since take writes straight into
    // their storage.
    doc.sprites.resize(sprites);
    doc.portals.resize(portals);
    doc.events.resize(events);
    doc.messages.resize(messages);
    // The order of these calls is the order of the blocks in the file. Records are copied as raw
    // bytes, so the memory layout of each struct must be the file's layout; a new or moved member
    // changes the format.
    take(doc.tiles, kTileCount);
    take(doc.sprites.data(), sizeof(SpriteRecord) * sprites);
    take(doc.portals.data(), sizeof(PortalRecord) * portals);
    take(doc.events.data(), sizeof(SceneEvent) * events);
    take(doc.messages.data(), sizeof(SceneMessage) * messages);
    return true;
}

// Builds the file bytes for a document without checking it. Each list must have at most 65535
// entries, as its count is stored in 16 bits; Parser::Run refuses longer ones. Records of a kind
// that the version does not have are left out, even if the document holds some.
std::vector<uint8_t> EncodeLevel(const LevelDocument& doc) {
    const bool portals = HasPortals(doc.version);
    const bool scene = HasScene(doc.version);
    const size_t spriteBytes = sizeof(SpriteRecord) * doc.sprites.size();
    const size_t portalBytes = portals ? sizeof(PortalRecord) * doc.portals.size() : 0;
    const size_t eventBytes = scene ? sizeof(SceneEvent) * doc.events.size() : 0;
    const size_t messageBytes = scene ? sizeof(SceneMessage) * doc.messages.size() : 0;
    // One buffer of the exact final size, the same sum that DecodeLevel demands of a file, so the
    // writes below fill it to the last byte.
    std::vector<uint8_t> out(kLevelFixedBytes + spriteBytes + portalBytes + eventBytes +
                             messageBytes);
    uint8_t* h = out.data();
    std::memcpy(h, kMagic, 4);
    // The header is packed field after field: the colour at offset 18 is not on a 4-byte boundary,
    // so the fields are stored one at a time and not copied as a struct. The last one starts at 34
    // and ends at 38, where the tiles begin.
    fx::StoreU16(h + 4, doc.version);
    fx::StoreU16(h + 6, doc.width);
    fx::StoreU16(h + 8, doc.height);
    fx::StoreU16(h + 10, doc.startX);
    fx::StoreU16(h + 12, doc.startY);
    fx::StoreU16(h + 14, doc.startAngle);
    fx::StoreU16(h + 16, static_cast<uint16_t>(doc.sprites.size()));
    fx::StoreU32(h + 18, doc.ceilingColour);
    fx::StoreU32(h + 22, doc.floorColour);
    // Where the version has portals the count comes from the list, so it cannot disagree with the
    // records written; otherwise the ignored value goes back unchanged. The event and message
    // counts below work the same way.
    fx::StoreU16(h + 26,
                 portals ? static_cast<uint16_t>(doc.portals.size()) : doc.portalCountField);
    fx::StoreU16(h + 28, scene ? static_cast<uint16_t>(doc.events.size()) : doc.eventCountField);
    fx::StoreU16(h + 30,
                 scene ? static_cast<uint16_t>(doc.messages.size()) : doc.messageCountField);
    fx::StoreU16(h + 32, doc.sceneFlags);
    fx::StoreU32(h + 34, doc.reserved);
    uint8_t* p = h + kLevelHeaderBytes;
    auto put = [&p](const void* from, size_t n) {
        if (n != 0) std::memcpy(p, from, n);
        p += n;
    };
    // Mirrors the take calls in DecodeLevel block for block; a change in one order needs the same
    // change in the other.
    put(doc.tiles, kTileCount);
    put(doc.sprites.data(), spriteBytes);
    put(doc.portals.data(), portalBytes);
    put(doc.events.data(), eventBytes);
    put(doc.messages.data(), messageBytes);
    return out;
}

// --- printing -------------------------------------------------------------------

namespace {

// A fixed-width text field as a quoted string: the bytes up to the last non-zero one,
// so a name with leftovers after its terminator keeps them ("a.dat\0old").
std::string Quote(const char* field, size_t width) {
    // Walks back from the end of the field over the padding. "Hi" in a 96-byte field ends at 2,
    // and a field of nothing but zeros becomes an empty string.
    size_t end = width;
    while (end > 0 && field[end - 1] == 0) --end;
    std::string out = "\"";
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<uint8_t>(field[i]);
        // The escapes written here are the ones Tokenize decodes, so a field reads back byte for
        // byte.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == 0) {
            // The reader takes a single 0 after the backslash, unlike C's octal escapes, so a zero
            // byte followed by the digit 1 can be written \01 without confusion.
            out += "\\0";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Two digits are written and two are read, so a letter that follows is not drawn into
            // the number: \xE0A is the byte 0xE0 and then an A.
            out += Format("\\x%02X", c);
        }
    }
    return out + "\"";
}

// One map character for a tile code: 0 is '.', 9 is '9', 10 is 'A' and 15 is 'F'. A higher code
// gives '?', which MapRow accepts only together with a tile line that supplies the real number.
char TileChar(uint8_t code) {
    if (code == 0) return '.';
    if (code <= 9) return static_cast<char>('0' + code);
    if (code <= kMaxTileCode) return static_cast<char>('A' + code - 10);
    return '?';
}

std::string Hex(uint32_t v) {
    return Format("0x%X", v);
}

// Six digits are enough while the top byte is zero: 0x12AB prints as 0x0012AB. With a non-zero top
// byte all eight are shown, so no bits are lost.
std::string Colour(uint32_t v) {
    return (v >> 24) != 0 ? Format("0x%08X", v) : Format("0x%06X", v);
}

} // namespace

// Writes the source text that ParseLevelText reads back into an equal document. Fields at their
// usual value are left out where the parser would fill in the same value, and oddities a normal
// level lacks get lines or options of their own.
std::string PrintLevelText(const LevelDocument& doc) {
    std::string s = "# TARUK level source. Build it with: taruk-level build SOURCE -o LEVEL.dat\n";
    // Comes ahead of the other statements because the parser accepts nothing before it; the remark
    // above it is skipped as a comment.
    s += Format("version %u\n", doc.version);
    if (doc.width != kMapSize) s += Format("width %u\n", doc.width);
    if (doc.height != kMapSize) s += Format("height %u\n", doc.height);
    s += Format("start %u %u %u\n", doc.startX, doc.startY, doc.startAngle);
    s += "ceiling " + Colour(doc.ceilingColour) + "\n";
    s += "floor " + Colour(doc.floorColour) + "\n";
    // The name of the line depends on the version, and Header refuses the wrong one. Without scene
    // support a zero value is not worth a line.
    if (HasScene(doc.version)) {
        s += Format("flags %u\n", doc.sceneFlags);
    } else if (doc.sceneFlags != 0) {
        s += Format("ignored-flags %u\n", doc.sceneFlags);
    }
    // Printed only for versions that ignore the count. In the others it follows from the number of
    // portal lines.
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

    s += "\nmap\n";
    for (int32_t row = 0; row < kMapSize; ++row) {
        for (int32_t column = 0; column < kMapSize; ++column) {
            s += TileChar(doc.tiles[row * kMapSize + column]);
        }
        s += '\n';
    }
    // A second pass for the tiles shown as '?'. It comes after the map because the parser refuses
    // tile lines before it. Code 200 at index 70 prints as "tile 6 2 200", the column first.
    for (int32_t i = 0; i < kTileCount; ++i) {
        if (doc.tiles[i] > kMaxTileCode) {
            s += Format("tile %d %d %u\n", i % kMapSize, i / kMapSize, doc.tiles[i]);
        }
    }

    if (!doc.sprites.empty()) s += "\n# sprite X Y TEXTURE SCALE\n";
    for (const SpriteRecord& sp : doc.sprites) {
        s += Format("sprite %d %d %u ", sp.x, sp.y, sp.texture);
        // A negative scale is written in decimal, since its bits in hexadecimal would read as a
        // large positive number: -1 would be 0xFFFFFFFF.
        s += sp.scale >= 0 ? Hex(static_cast<uint32_t>(sp.scale)) : Format("%d", sp.scale);
        // The two rare fields appear as options when they are not zero; the parser takes a missing
        // option as 0.
        if (sp.distanceSq != 0) s += Format(" distance=%d", sp.distanceSq);
        if (sp.reserved != 0) s += " reserved=" + Hex(sp.reserved);
        s += '\n';
    }
    if (!doc.portals.empty())
        s += "\n# portal TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE\n";
    for (const PortalRecord& p : doc.portals) {
        s += Format("portal %u %u ", p.tileX, p.tileY) + Quote(p.destName, kLevelNameBytes);
        s += Format(" %u %u %u %u", p.destX, p.destY, p.destAngle, p.fade);
        if (p.reserved != 0) s += Format(" reserved=%u", p.reserved);
        s += '\n';
    }
    if (!doc.events.empty()) s += "\n# event TICK OPCODE PARAMETERS\n";
    for (const SceneEvent& ev : doc.events) {
        s += Format("event %u ", ev.tick);
        const uint32_t params[3] = {ev.p1, ev.p2, ev.p3};
        int positional = 0;
        bool flagShown = false;
        // A known opcode is written by name with its parameters by position. An unknown one is
        // written as its number, with `positional` left at 0, so its non-zero parameters all
        // appear as p1= to p3=.
        if (ev.opcode < kOpCount) {
            s += kOpNames[ev.opcode];
            positional = kOpShapes[ev.opcode].positional;
            if (ev.opcode == OpSound) {
                s += ev.p1 == kStopSound ? " stop" : Format(" %u", ev.p1);
                if (ev.flag == 1) s += " loop";
                // A sound's flag 0 needs no word, as it is the parser's default, and 1 was written
                // as "loop". A flag of 2 has no word and is printed as flag=2 further down.
                flagShown = ev.flag <= 1;
            } else {
                for (int i = 0; i < positional; ++i) s += Format(" %u", params[i]);
            }
        } else {
            s += Format("%u", ev.opcode);
        }
        // Parameters the opcode has no position for still get printed when they are set, so stray
        // data in a file is visible and survives: a wait with p1 60 and p2 5 becomes "wait 60
        // p2=5".
        for (int i = positional; i < 3; ++i) {
            if (params[i] != 0) s += Format(" p%d=%u", i + 1, params[i]);
        }
        if (!flagShown && ev.flag != 0) s += Format(" flag=%u", ev.flag);
        s += '\n';
    }
    if (!doc.messages.empty()) s += "\n# message SLOT \"TEXT\"\n";
    // The slot number is the message's index, which is what the parser demands; captions and
    // sounds refer to messages by it.
    for (size_t i = 0; i < doc.messages.size(); ++i) {
        s += Format("message %zu ", i) + Quote(doc.messages[i].text, kMessageBytes) + "\n";
    }
    return s;
}

// --- parsing --------------------------------------------------------------------

namespace {

// One word or string of a line. `quoted` keeps a string apart from a bare word with the same
// characters, so that "stop" in quotes is not taken as the keyword and "12" not as a number.
struct Token {
    std::string text;
    bool quoted = false;
};

// The value of a hexadecimal digit in either case, or -1 for another character, which callers use
// as the test for a digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words and quoted strings (escapes decoded); '#' outside a string
// starts a comment.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    // The caller reuses one vector for all lines. An error is returned without a line number,
    // which Run puts in front.
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank, so files with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Looked for where a token would begin. Within a word a '#' is an ordinary character, so
        // 12#a is one word.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const auto b = static_cast<uint8_t>(line[i]);
                if (b == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (b == '\\') {
                    // A backslash as the last character leaves the string open, and it is reported
                    // as such below.
                    if (i + 1 >= line.size()) break;
                    const char e = line[i + 1];
                    // Steps over the backslash and the letter, so for \x the index now stands on
                    // the first of the two digits.
                    i += 2;
                    if (e == 'n') {
                        t.text += '\n';
                    } else if (e == '0') {
                        t.text += '\0';
                    } else if (e == '\\' || e == '"') {
                        t.text += e;
                    } else if (e == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 &&
                               HexDigit(line[i + 1]) >= 0) {
                        // For \xE0 this is 14 * 16 + 0 = 224. The cast stores it as one byte,
                        // whether char is signed or not.
                        t.text += static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                        i += 2;
                    } else {
                        error = Format("unknown escape \\%c in a string (use \\n, \\\\, \\\", "
                                       "\\0 or \\xHH)",
                                       e);
                        return false;
                    }
                    continue;
                }
                // Strings hold printable ASCII alone, so the source does not depend on an editor's
                // encoding. A tab inside a string is refused too.
                if (b < 0x20 || b >= 0x7F) {
                    error = Format("byte 0x%02X in a string: write it as \\x%02X (code page 1251 "
                                   "bytes and control characters are escaped)",
                                   b, b);
                    return false;
                }
                t.text += static_cast<char>(b);
                ++i;
            }
            if (!closed) {
                error = "a string is not closed with \"";
                return false;
            }
        } else {
            // A word runs to the next blank, and a quote inside it does not start a string.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                t.text += line[i++];
            }
        }
        tokens.push_back(t);
    }
    return true;
}

// Decimal (optionally negative) or 0x hexadecimal, within [lo, hi].
bool ParseNumber(const Token& t, int64_t lo, int64_t hi, int64_t& value) {
    // A quoted number is text. On failure `value` may still have been set, to a number outside the
    // range, so callers must go by the result.
    if (t.quoted || t.text.empty()) return false;
    const std::string& s = t.text;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    int base = 10;
    // At least one character has to follow the 0x. A bare "0x" stays decimal and then fails at the
    // x, while "-0x10" gives -16.
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches a lone minus sign, which would otherwise read as 0.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = base == 16 ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0) return false;
        v = v * base + d;
        // The bound lies above the ranges asked for here, which end at 4294967295, and is tested
        // after each digit. The value before the next step is thus at most 2^40, and sixteen times
        // that is far from overflowing 64 bits, however long the text.
        if (v > (int64_t{1} << 40)) return false;
    }
    value = negative ? -v : v;
    return value >= lo && value <= hi;
}

// The state of one pass over a source text. Run splits the lines and passes each to the method for
// its keyword; these write into doc and return false once Fail has set the error, which ends the
// pass. The caller owns doc and error. Run resets the document but not the flags below, so a
// Parser serves for one text.
struct Parser {
    LevelDocument& doc;
    std::string& error;
    // The line that Fail reports, counted from 1. Run keeps it up to date, also for map rows and
    // for problems found after the last line.
    int line = 0;
    // Header keywords met so far, so that a second one is an error and not a silent overwrite.
    std::set<std::string> seenKeys;
    bool mapSeen = false;
    bool startSeen = false;
    // Tiles the map marks with '?', by row * kMapSize + column. Tile accepts these alone, and Run
    // checks at the end that they were all given a code.
    bool questionTiles[kTileCount] = {};
    // Where the '?' stood, so a missing tile line is reported at the map row and not at the end of
    // the text.
    int questionLine[kTileCount] = {};
    bool tileLine[kTileCount] = {};

    Parser(LevelDocument& d, std::string& e) : doc(d), error(e) {}

    // Returns false so that callers can write `return Fail(...)`. The message is appended outside
    // Format, so a percent sign quoted from the source has no effect and long text is not cut
    // here.
    bool Fail(const std::string& what) {
        error = Format("%d: ", line) + what;
        return false;
    }

    // Reads a number into a field of type T, leaving the field alone and setting the error when
    // the text is not a number or out of range. The caller picks lo and hi to suit the field, as
    // the cast afterwards does not check again.
    template <typename T>
    bool Number(const Token& t, const char* field, int64_t lo, int64_t hi, T& out) {
        int64_t v = 0;
        if (!ParseNumber(t, lo, hi, v)) {
            return Fail(Format("%s: \"%s\" is not a number in %" PRId64 "..%" PRId64, field,
                               t.text.c_str(), lo, hi));
        }
        out = static_cast<T>(v);
        return true;
    }

    // key=value options after the positional fields of a record.
    bool Options(const std::vector<Token>& tokens, size_t from,
                 const std::vector<std::string>& allowed, std::vector<int64_t>& values,
                 std::vector<bool>& given, const int64_t* lo, const int64_t* hi) {
        // Options that are not given stay 0, the value the printer leaves out. lo and hi must have
        // an entry for each name in `allowed`, in the same order.
        values.assign(allowed.size(), 0);
        given.assign(allowed.size(), false);
        for (size_t i = from; i < tokens.size(); ++i) {
            const std::string& t = tokens[i].text;
            // A string cannot be an option, even if it contains '='. The name ends at the first
            // '='.
            const size_t eq = tokens[i].quoted ? std::string::npos : t.find('=');
            if (eq == std::string::npos) return Fail("unexpected \"" + t + "\"");
            const std::string key = t.substr(0, eq);
            size_t k = 0;
            while (k < allowed.size() && allowed[k] != key) ++k;
            if (k == allowed.size()) return Fail("unknown option \"" + key + "\"");
            if (given[k]) return Fail("option \"" + key + "\" given twice");
            Token value;
            // "p2=" leaves an empty value, which ParseNumber refuses.
            value.text = t.substr(eq + 1);
            if (!Number(value, key.c_str(), lo[k], hi[k], values[k])) return false;
            given[k] = true;
        }
        return true;
    }

    // The insertion fails if the word is already in the set, which makes the test and the record
    // one step.
    bool Key(const std::string& key) {
        if (!seenKeys.insert(key).second) return Fail("\"" + key + "\" is given twice");
        return true;
    }

    // Handles the lines that are no record, and so also reports unknown keywords.
    // Version-dependent lines rely on doc.version, which Run has read by then.
    bool Header(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        auto need = [&](size_t n) {
            // The keyword itself is a token too: "start" with 3 values needs 4.
            if (t.size() != n + 1) {
                return Fail(Format("\"%s\" takes %zu value%s", key.c_str(), n, n == 1 ? "" : "s"));
            }
            return true;
        };
        const bool scene = HasScene(doc.version);
        const bool portals = HasPortals(doc.version);
        if (key == "start") {
            if (!Key(key) || !need(3)) return false;
            startSeen = true;
            // The && stops at the first bad number, so the error names that field and is not
            // overwritten by a later one.
            return Number(t[1], "start column", 0, 65535, doc.startX) &&
                   Number(t[2], "start row", 0, 65535, doc.startY) &&
                   Number(t[3], "start angle", 0, 65535, doc.startAngle);
        }
        if (key == "width" || key == "height") {
            if (!Key(key) || !need(1)) return false;
            // Both fields have the same type, so the conditional yields the field itself and
            // Number writes into the chosen one.
            return Number(t[1], key.c_str(), 0, 65535, key == "width" ? doc.width : doc.height);
        }
        if (key == "ceiling" || key == "floor") {
            if (!Key(key) || !need(1)) return false;
            return Number(t[1], key.c_str(), 0, 0xFFFFFFFF,
                          key == "ceiling" ? doc.ceilingColour : doc.floorColour);
        }
        if (key == "reserved") {
            if (!Key(key) || !need(1)) return false;
            return Number(t[1], key.c_str(), 0, 0xFFFFFFFF, doc.reserved);
        }
        if (key == "flags" || key == "ignored-flags") {
            // Both spellings are recorded as "flags", so a source cannot give the value once under
            // each name.
            if (!Key("flags") || !need(1)) return false;
            // True when the word does not fit the version: "flags" in version 3 compares true with
            // false, and "ignored-flags" in version 4 false with true.
            if ((key == "flags") != scene) {
                return Fail(scene ? "version 4 reads the scene flags: write \"flags\""
                                  : "the scene flags are read in version 4 only: write "
                                    "\"ignored-flags\" to keep a stored value");
            }
            return Number(t[1], key.c_str(), 0, 65535, doc.sceneFlags);
        }
        if (key == "ignored-portal-count") {
            if (!Key(key) || !need(1)) return false;
            // From version 2 on, EncodeLevel counts the portal list, so a value given here would
            // be lost.
            if (portals) return Fail("only version 1 ignores the portal count");
            return Number(t[1], key.c_str(), 0, 65535, doc.portalCountField);
        }
        if (key == "ignored-event-count" || key == "ignored-message-count") {
            if (!Key(key) || !need(1)) return false;
            if (scene) return Fail("version 4 counts its events and messages itself");
            return Number(t[1], key.c_str(), 0, 65535,
                          key == "ignored-event-count" ? doc.eventCountField
                                                       : doc.messageCountField);
        }
        return Fail("unknown line \"" + key + "\"");
    }

    // Reads a sprite line. The record joins the document after its last field is read, so a bad
    // line adds nothing.
    bool Sprite(const std::vector<Token>& t) {
        if (t.size() < 5) return Fail("sprite needs X Y TEXTURE SCALE");
        SpriteRecord s{};
        // The range covers signed numbers and 32-bit patterns alike, so a stored -1 may be written
        // as -1 or as 0xFFFFFFFF. Whether the value suits the game is not tested here.
        constexpr int64_t kLo = INT32_MIN;
        constexpr int64_t kHi = UINT32_MAX;
        if (!Number(t[1], "sprite x", kLo, kHi, s.x) || !Number(t[2], "sprite y", kLo, kHi, s.y) ||
            !Number(t[3], "sprite texture", 0, kHi, s.texture) ||
            !Number(t[4], "sprite scale", kLo, kHi, s.scale)) {
            return false;
        }
        std::vector<int64_t> v;
        std::vector<bool> given;
        // The entries follow the option names: first distance, which may be negative, then
        // reserved.
        const int64_t lo[] = {kLo, 0};
        const int64_t hi[] = {kHi, kHi};
        if (!Options(t, 5, {"distance", "reserved"}, v, given, lo, hi)) return false;
        s.distanceSq = static_cast<int32_t>(v[0]);
        s.reserved = static_cast<uint32_t>(v[1]);
        doc.sprites.push_back(s);
        return true;
    }

    bool Portal(const std::vector<Token>& t) {
        if (!HasPortals(doc.version)) return Fail("version 1 files hold no portals");
        // The size is tested first, so t[3] exists when its quotes are looked at.
        if (t.size() < 8 || !t[3].quoted) {
            return Fail("portal needs TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE");
        }
        // Starts as zeros, so a short name is followed by zero bytes up to the end of its field.
        PortalRecord p{};
        if (!Number(t[1], "portal tileX", 0, 255, p.tileX) ||
            !Number(t[2], "portal tileY", 0, 255, p.tileY)) {
            return false;
        }
        // A name may fill the field completely and then has no terminating zero. Quote prints such
        // a field in full, and it must be readable again.
        if (t[3].text.size() > kLevelNameBytes) {
            return Fail(Format("portal destination has %zu bytes, more than the %d of its field",
                               t[3].text.size(), kLevelNameBytes));
        }
        std::memcpy(p.destName, t[3].text.data(), t[3].text.size());
        if (!Number(t[4], "portal destX", 0, 65535, p.destX) ||
            !Number(t[5], "portal destY", 0, 65535, p.destY) ||
            !Number(t[6], "portal angle", 0, 65535, p.destAngle) ||
            !Number(t[7], "portal fade", 0, 255, p.fade)) {
            return false;
        }
        std::vector<int64_t> v;
        std::vector<bool> given;
        const int64_t lo[] = {0};
        const int64_t hi[] = {255};
        if (!Options(t, 8, {"reserved"}, v, given, lo, hi)) return false;
        p.reserved = static_cast<uint8_t>(v[0]);
        doc.portals.push_back(p);
        return true;
    }

    // Reads an event line in three steps: the opcode, the parameters it takes by position, then
    // the rest as options. This undoes what PrintLevelText writes, and also accepts an opcode as a
    // number.
    bool Event(const std::vector<Token>& t) {
        if (!HasScene(doc.version)) return Fail("scene events need version 4");
        if (t.size() < 3) return Fail("event needs TICK OPCODE");
        SceneEvent ev{};
        if (!Number(t[1], "event tick", 0, 65535, ev.tick)) return false;
        int op = 0;
        while (op < kOpCount && t[2].text != kOpNames[op]) ++op;
        size_t next = 3;
        uint32_t params[3] = {};
        int positional = 0;
        bool flagSet = false;
        // Without a match op equals kOpCount, and the word is tried as a number below. A quoted
        // name is not taken as an opcode.
        if (op < kOpCount && !t[2].quoted) {
            ev.opcode = static_cast<uint8_t>(op);
            positional = kOpShapes[op].positional;
            if (op == OpSound) {
                if (t.size() < 4) return Fail("sound needs a message slot or \"stop\"");
                if (t[3].text == "stop" && !t[3].quoted) {
                    params[0] = kStopSound;
                } else if (!Number(t[3], "sound slot", 0, UINT32_MAX, params[0])) {
                    return false;
                }
                next = 4;
                // "loop" and "once" set the flag by word. That takes "flag" off the options
                // further down, so the two cannot contradict each other; "once" states the
                // default.
                if (next < t.size() && !t[next].quoted &&
                    (t[next].text == "loop" || t[next].text == "once")) {
                    ev.flag = t[next].text == "loop" ? 1 : 0;
                    flagSet = true;
                    ++next;
                }
            } else {
                // The words before the parameters are "event", the tick and the opcode, so move
                // with its 3 parameters needs at least 6 tokens.
                if (t.size() < 3 + static_cast<size_t>(positional)) {
                    return Fail(Format("%s takes %d parameter%s", kOpNames[op], positional,
                                       positional == 1 ? "" : "s"));
                }
                for (int i = 0; i < positional; ++i) {
                    if (!Number(t[3 + i], Format("%s parameter %d", kOpNames[op], i + 1).c_str(), 0,
                                UINT32_MAX, params[i])) {
                        return false;
                    }
                }
                next = 3 + positional;
            }
        } else if (!Number(t[2], "opcode", 0, 255, ev.opcode)) {
            return Fail("unknown opcode \"" + t[2].text +
                        "\" (end, wait, move, turn, caption, hidecaption, sound, fade, portal, "
                        "or a number)");
        }
        std::vector<std::string> keys;
        std::vector<int64_t> lo, hi;
        // The options are the parameters not yet read, then perhaps the flag. For wait the list is
        // p2, p3, flag.
        for (int i = positional; i < 3; ++i) {
            keys.push_back(Format("p%d", i + 1));
            lo.push_back(0);
            hi.push_back(UINT32_MAX);
        }
        if (!flagSet) {
            keys.push_back("flag");
            lo.push_back(0);
            hi.push_back(255);
        }
        std::vector<int64_t> v;
        std::vector<bool> given;
        if (!Options(t, next, keys, v, given, lo.data(), hi.data())) return false;
        // Reads the values in the order the names were added. For wait, v[0] goes to p2 and v[1]
        // to p3, and k ends at 2, where the flag is. The loop must have the same bounds as the one
        // that built the list.
        size_t k = 0;
        for (int i = positional; i < 3; ++i, ++k) params[i] = static_cast<uint32_t>(v[k]);
        if (!flagSet) ev.flag = static_cast<uint8_t>(v[k]);
        ev.p1 = params[0];
        ev.p2 = params[1];
        ev.p3 = params[2];
        doc.events.push_back(ev);
        return true;
    }

    bool Message(const std::vector<Token>& t) {
        if (!HasScene(doc.version)) return Fail("messages need version 4");
        if (t.size() != 3 || !t[2].quoted) return Fail("message needs SLOT \"TEXT\"");
        size_t slot = 0;
        if (!Number(t[1], "message slot", 0, 65535, slot)) return false;
        // The written slot must equal the number of messages so far. A line that was moved,
        // removed or doubled is thus caught instead of shifting the slots that events refer to.
        if (slot != doc.messages.size()) {
            return Fail(Format("message slot %zu is out of order: messages are numbered from 0, "
                               "so this one is %zu",
                               slot, doc.messages.size()));
        }
        // As with portal names, a text of the full field width is accepted although no terminating
        // zero fits.
        if (t[2].text.size() > kMessageBytes) {
            return Fail(Format("message has %zu bytes, more than the %d of its field",
                               t[2].text.size(), kMessageBytes));
        }
        SceneMessage m{};
        std::memcpy(m.text, t[2].text.data(), t[2].text.size());
        doc.messages.push_back(m);
        return true;
    }

    bool Tile(const std::vector<Token>& t) {
        // The map must come first: its rows set the '?' marks tested here, and a later map would
        // overwrite the code with 0.
        if (!mapSeen) return Fail("\"tile\" lines follow the map");
        if (t.size() != 4) return Fail("tile needs COLUMN ROW CODE");
        int32_t column = 0, row = 0;
        uint8_t code = 0;
        if (!Number(t[1], "tile column", 0, kMapSize - 1, column) ||
            !Number(t[2], "tile row", 0, kMapSize - 1, row) ||
            !Number(t[3], "tile code", 0, 255, code)) {
            return false;
        }
        const int32_t i = row * kMapSize + column;
        // A plain tile has its code from the map, so a second source for it is refused.
        if (!questionTiles[i]) {
            return Fail(Format("tile (%d, %d) is not marked '?' in the map", column, row));
        }
        if (tileLine[i]) return Fail(Format("tile (%d, %d) is given twice", column, row));
        tileLine[i] = true;
        // Takes the whole byte range, also codes above 15 that a map character cannot express.
        doc.tiles[i] = code;
        return true;
    }

    // Reads one row from the raw line and not from tokens. Blanks around it are dropped, but a
    // comment after the tiles counts as more characters and fails the length test.
    bool MapRow(const std::string& text, int32_t row) {
        std::string s = text;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.pop_back();
        size_t lead = 0;
        while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t')) ++lead;
        s = s.substr(lead);
        if (s.size() != static_cast<size_t>(kMapSize)) {
            return Fail(Format("map row %d has %zu characters, not %d", row, s.size(), kMapSize));
        }
        for (int32_t column = 0; column < kMapSize; ++column) {
            const char c = s[column];
            // Stays -1 when no test below fits. 'A' and 'a' both give 10, and '0' is accepted for
            // an empty tile although the printer writes '.'.
            int code = -1;
            if (c == '.' || c == '0') code = 0;
            if (c >= '1' && c <= '9') code = c - '0';
            if (c >= 'A' && c <= 'F') code = c - 'A' + 10;
            if (c >= 'a' && c <= 'f') code = c - 'a' + 10;
            const int32_t i = row * kMapSize + column;
            if (c == '?') {
                // Notes the tile and stores 0 in its place until the tile line arrives.
                questionTiles[i] = true;
                questionLine[i] = line;
                code = 0;
            }
            if (code < 0) {
                return Fail(Format("map row %d, column %d: '%c' is not a tile (. 1-9 A-F, or ? "
                                   "with a tile line)",
                                   row, column, c));
            }
            doc.tiles[i] = static_cast<uint8_t>(code);
        }
        return true;
    }

    bool Run(const std::string& text) {
        doc = LevelDocument{};
        std::vector<std::string> lines;
        size_t pos = 0;
        // The <= lets the loop add one more, empty line when the text ends in a line feed:
        // "a\nb\n" splits into "a", "b" and "". That line is dropped below, so that errors at the
        // end of the text point to the last real line.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        if (!lines.empty() && lines.back().empty()) lines.pop_back(); // the final line feed
        bool versionSeen = false;
        std::vector<Token> t;
        for (size_t n = 0; n < lines.size(); ++n) {
            line = static_cast<int>(n + 1);
            if (!Tokenize(lines[n], t, error)) {
                error = Format("%d: ", line) + error;
                return false;
            }
            if (t.empty()) continue;
            const std::string& key = t[0].text;
            if (t[0].quoted) return Fail("a line begins with a string");
            // The version is demanded first because the methods for headers, portals, events and
            // messages decide by it what they accept.
            if (!versionSeen) {
                if (key != "version" || t.size() != 2) {
                    return Fail("the first line of a level source is \"version N\"");
                }
                if (!Number(t[1], "version", 1, kLevelMaxVersion, doc.version)) return false;
                versionSeen = true;
                continue;
            }
            if (key == "version") return Fail("\"version\" is given twice");
            if (key == "map") {
                if (mapSeen) return Fail("\"map\" is given twice");
                if (t.size() != 1) return Fail("\"map\" stands alone; its 32 rows follow");
                mapSeen = true;
                // The rows are taken from the following lines as they stand, so no blank line or
                // comment may come between them. The loop moves n itself and leaves it on the last
                // row; the outer loop then steps past it.
                for (int32_t row = 0; row < kMapSize; ++row) {
                    ++n;
                    line = static_cast<int>(n + 1);
                    if (n >= lines.size()) {
                        // The row looked for lies behind the end, so the error is placed on the
                        // last line that exists.
                        line = static_cast<int>(lines.size());
                        return Fail(Format("the map ends after %d of its 32 rows", row));
                    }
                    if (!MapRow(lines[n], row)) return false;
                }
                continue;
            }
            bool ok = true;
            if (key == "sprite") {
                ok = Sprite(t);
            } else if (key == "portal") {
                ok = Portal(t);
            } else if (key == "event") {
                ok = Event(t);
            } else if (key == "message") {
                ok = Message(t);
            } else if (key == "tile") {
                ok = Tile(t);
            } else {
                ok = Header(t);
            }
            if (!ok) return false;
        }
        line = lines.empty() ? 1 : static_cast<int>(lines.size());
        if (!versionSeen) return Fail("the source is empty: it begins with \"version N\"");
        if (!startSeen) return Fail("\"start COLUMN ROW ANGLE\" is missing");
        if (!mapSeen) return Fail("\"map\" with its 32 rows is missing");
        // Can be tested only now, since a tile line may stand anywhere after the map.
        for (int32_t i = 0; i < kTileCount; ++i) {
            if (questionTiles[i] && !tileLine[i]) {
                line = questionLine[i];
                return Fail(Format("tile (%d, %d) is '?' but no tile line gives its code",
                                   i % kMapSize, i / kMapSize));
            }
        }
        // The highest number a 16-bit count in the header can hold; 65536 sprites would be stored
        // as 0. The game's own, much lower limits are not applied here.
        const size_t limit = 65535;
        if (doc.sprites.size() > limit || doc.portals.size() > limit || doc.events.size() > limit ||
            doc.messages.size() > limit) {
            return Fail("more than 65535 records of one kind cannot be counted in the header");
        }
        return true;
    }
};

} // namespace

// Reads a source text into doc, with a new Parser for each call because its flags are not reset.
// On failure doc holds what was read up to the error, and the message starts with the line number.
bool ParseLevelText(const std::string& text, LevelDocument& doc, std::string& error) {
    Parser p(doc, error);
    return p.Run(text);
}

// --- rules in words --------------------------------------------------------------

namespace {

std::string MagicText(uint64_t v) {
    std::string s = "\"";
    for (int i = 0; i < 4; ++i) {
        // Takes the bytes from the low end up, so the first character printed is the lowest byte
        // of the value.
        const auto c = static_cast<uint8_t>(v >> (8 * i));
        s += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : Format("\\x%02X", c);
    }
    return s + "\"";
}

// The column comes first, as in the tile lines of the source text, so a reported position can be
// typed there as it is.
std::string TileName(uint64_t index) {
    return Format("(%u, %u)", static_cast<unsigned>(index % kMapSize),
                  static_cast<unsigned>(index / kMapSize));
}

// Needed for sprite positions and scales, the checks whose values are printed as signed.
int64_t Signed(uint64_t v) {
    return static_cast<int64_t>(v);
}

// Scene rules in words. The limits are part of the sentences as plain numbers, so a changed limit
// has to be changed here by hand.
std::string SceneText(const LevelCheck& c) {
    const int n = c.index;
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.scene) {
    case SceneError::None: return "ok";
    case SceneError::TooManyEvents: return Format("scene: eventCount %u is above 128", v);
    case SceneError::TooManyMessages: return Format("scene: messageCount %u is above 32", v);
    case SceneError::BadFlags: return Format("header: sceneFlags %u is not 0 or 1", v);
    case SceneError::MessageUnterminated:
        return Format("message %d: no terminating zero within its 96 bytes", n);
    case SceneError::MessageByte:
        // The check puts the byte into value and its offset into expected.
        return Format("message %d: byte %u at offset %u is a control character (only line feed "
                      "and bytes 32..255 are allowed)",
                      n, v, static_cast<unsigned>(c.expected));
    case SceneError::TickOrder:
        return Format("event %d: tick %u is below the previous event's tick %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::BadOpcode: return Format("event %d: opcode %u is above 8", n, v);
    case SceneError::BadFlag:
        return Format("event %d: flag %u is above %u", n, v, static_cast<unsigned>(c.expected));
    case SceneError::WaitTicks: return Format("event %d (wait): %u ticks is above 3600", n, v);
    case SceneError::MoveX: return Format("event %d (move): x %u is above 2047", n, v);
    case SceneError::MoveY: return Format("event %d (move): y %u is above 2047", n, v);
    case SceneError::MoveTile:
        // The tile's index comes in expected, its code in value.
        return Format("event %d (move): the target tile %s has code %u, not 0, 6 or 10", n,
                      TileName(c.expected).c_str(), v);
    case SceneError::MoveTicks: return Format("event %d (move): %u ticks is above 3600", n, v);
    case SceneError::TurnAngle: return Format("event %d (turn): angle %u is above 511", n, v);
    case SceneError::TurnTicks: return Format("event %d (turn): %u ticks is above 3600", n, v);
    case SceneError::CaptionSlot:
        return Format("event %d (caption): message slot %u is not below messageCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::CaptionTicks:
        return Format("event %d (caption): %u ticks is above 3600", n, v);
    case SceneError::SoundSlot:
        return Format("event %d (sound): message slot %u is not below messageCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::SoundName:
        return Format("event %d (sound): message %u is not a sound name (5..63 printable "
                      "characters ending in .wav, no path)",
                      n, v);
    case SceneError::FadeLevel: return Format("event %d (fade): level %u is above 16", n, v);
    case SceneError::FadeTicks: return Format("event %d (fade): %u ticks is above 3600", n, v);
    case SceneError::PortalIndex:
        return Format("event %d (portal): portal %u is not below portalCount %u", n, v,
                      static_cast<unsigned>(c.expected));
    case SceneError::EndNotLast: return Format("event %d: end is not the last event", n);
    case SceneError::TickOverflow:
        return Format("event %d: tick plus duration is %u, above 65535", n, v);
    case SceneError::LastNotEnd:
        // The comparison protects the name table from an opcode of 9 or more.
        return Format("event %d: the last event is %s, not end", n,
                      v < kOpCount ? kOpNames[v] : "an unknown opcode");
    }
    return "scene: unknown rule";
}

} // namespace

// Level rules in words, with scene errors passed on to SceneText. What index, value and expected
// hold depends on the error code.
std::string DescribeLevelCheck(const LevelCheck& c) {
    const int n = c.index;
    const unsigned v = static_cast<unsigned>(c.value);
    switch (c.error) {
    case LevelError::None: return "ok";
    case LevelError::PathTooLong:
        return Format("path: the resolved path has %u characters, more than 258", v);
    case LevelError::OpenFailed: return "file: cannot be opened";
    case LevelError::ShortHeader:
        // The full 64-bit value is compared, and zero means that nothing could be read because the
        // file is empty.
        return c.value == 0
                   ? "header: the file is empty"
                   : Format("header: the file has %u bytes, fewer than the 38 of a header", v);
    case LevelError::BadMagic: return "header: magic is " + MagicText(c.value) + ", not \"TKLV\"";
    case LevelError::BadVersion: return Format("header: version %u is not 1..4", v);
    case LevelError::BadWidth: return Format("header: width %u is not 32", v);
    case LevelError::BadHeight: return Format("header: height %u is not 32", v);
    case LevelError::BadStartX: return Format("header: startX %u is not below 32", v);
    case LevelError::BadStartY: return Format("header: startY %u is not below 32", v);
    case LevelError::BadStartAngle: return Format("header: startAngle %u is above 511", v);
    case LevelError::TooManySprites: return Format("header: spriteCount %u is above 32", v);
    case LevelError::TooManyPortals: return Format("header: portalCount %u is above 16", v);
    case LevelError::TooManyEvents: return Format("header: eventCount %u is above 128", v);
    case LevelError::TooManyMessages: return Format("header: messageCount %u is above 32", v);
    case LevelError::SizeMismatch:
        // Both sizes skip the 32-bit v, so large files are reported with their true size.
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
        // For this rule and for the unlinked portal tile the index is the tile's number in the
        // map, which TileName turns into column and row.
        return Format("tile %s: code %u is above 15", TileName(static_cast<uint64_t>(n)).c_str(),
                      v);
    case LevelError::SpriteX:
        return Format("sprite %d: x %" PRId64 " is outside 0..2047", n, Signed(c.value));
    case LevelError::SpriteY:
        return Format("sprite %d: y %" PRId64 " is outside 0..2047", n, Signed(c.value));
    case LevelError::SpriteTexture: return Format("sprite %d: texture %u is above 15", n, v);
    case LevelError::SpriteScale:
        return Format("sprite %d: scale %" PRId64 " is outside 0..0x100000", n, Signed(c.value));
    case LevelError::PortalTileX: return Format("portal %d: tileX %u is not below 32", n, v);
    case LevelError::PortalTileY: return Format("portal %d: tileY %u is not below 32", n, v);
    case LevelError::PortalDestX: return Format("portal %d: destX %u is not below 32", n, v);
    case LevelError::PortalDestY: return Format("portal %d: destY %u is not below 32", n, v);
    case LevelError::PortalDestAngle: return Format("portal %d: destAngle %u is above 511", n, v);
    case LevelError::PortalFade: return Format("portal %d: fade %u is above 1", n, v);
    case LevelError::PortalName:
        // Five characters is the shortest name possible, as in "a.dat".
        return Format("portal %d: destName is not a level name (5..31 printable characters "
                      "ending in .dat, no path)",
                      n);
    case LevelError::PortalTile:
        return Format("portal %d: its tile %s has code %u, not 0, 6 or 10", n,
                      TileName(c.expected).c_str(), v);
    case LevelError::PortalDuplicate:
        // The value names the portal that has the tile already, so both records can be found from
        // one message.
        return Format("portal %d: tile %s already has portal %u", n, TileName(c.expected).c_str(),
                      v);
    case LevelError::UnlinkedPortalTile:
        return Format("tile %s: code 10 has no portal record",
                      TileName(static_cast<uint64_t>(n)).c_str());
    case LevelError::ArrivalColumn: return Format("arrival: column %u is not below 32", v);
    case LevelError::ArrivalRow: return Format("arrival: row %u is not below 32", v);
    case LevelError::ArrivalAngle: return Format("arrival: angle %u is above 511", v);
    case LevelError::ArrivalTile:
        return Format("arrival: tile %s has code %u, not 0, 6 or 10", TileName(c.expected).c_str(),
                      v);
    }
    return "unknown rule";
}

// Texture-pack rules in words; the value is turned into text once at the top for the cases that
// quote it.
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
        return "the slot count is " + value + "; a pack holds 1 to " +
               std::to_string(kTextureSlots) + " slots";
    case TexturePackError::SizeMismatch: {
        const uint64_t bytesPerSlot = uint64_t{kTexelsPerTexture} * 4;
        // Works back from the expected size to the number of slots, so the message can show how
        // that size comes about.
        const uint64_t count = (c.expected - kTexturePackHeaderBytes) / bytesPerSlot;
        return "the file is " + value + " bytes; a pack of " + std::to_string(count) +
               (count == 1 ? " slot" : " slots") + " is exactly " + std::to_string(c.expected) +
               " bytes (8 + " + std::to_string(count) + " x " + std::to_string(bytesPerSlot) + ")";
    }
    case TexturePackError::SizeUnknown: return "the file's size cannot be measured";
    case TexturePackError::ShortTexels: return "the texels cannot be read in full";
    }
    return "unknown texture pack error";
}
