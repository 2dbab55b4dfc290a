// SPDX-License-Identifier: MIT
// Level source text to a LevelDocument: the tokenizer, numbers in decimal or hex, and a
// parser for each kind of line, with errors that name the line and what is wrong on it,
// noting where each statement stands (the layout a save rewrites in place).
#include "common/level_text.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "common/level_source_layout.h"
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

// One word or string as the tokenizer hands it to the parsers. For a string, text holds code page
// 1251 bytes with escapes resolved, so its length can differ from end - begin: "\x41" spans six
// bytes of the line, quotes included, and gives one byte of text. The begin and end offsets are
// relative to the line, and Place adds the line's own start to them.
struct Token {
    std::string text;
    bool quoted = false;
    int32_t column = 0; // 1-based, in characters
    size_t begin = 0;   // the token's bytes in its line
    size_t end = 0;
    // Characters of a string that the font draws as its placeholder: (index in text, column).
    std::vector<std::pair<size_t, int32_t>> placeholders;
};

// The value of a hex digit in either case, or -1 for another character; Escape and ParseNumber
// both rely on the negative result to reject a character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 1-based column of a byte of a line, counting UTF-8 characters.
int32_t ColumnAt(const std::string& line, size_t byte) {
    int32_t column = 1;
    for (size_t i = 0; i < byte && i < line.size(); ++i) {
        // A UTF-8 continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 and the
        // byte adds no column. After one two-byte Cyrillic letter, byte offset 2 is therefore
        // column 2, not 3. The i < line.size() test lets a caller ask about the position just past
        // the end.
        if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
}

struct TokenError {
    std::string message;
    int32_t column = 0;
};

// The carriage return counts as a blank, so a source with CR LF line ends gives the same tokens as
// one with LF alone, and the CR stays outside the last token's bytes.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Reads the words and strings of one line, a character at a time.
struct LineReader {
    // Both references must outlive the reader. The position i is shared by the methods: Run,
    // String, Escape and Character each leave it just past what they read, so the caller goes on
    // from there without advancing it. A reader starts at byte 0 and is meant for one Run.
    const std::string& line;
    TokenError& error;
    size_t i = 0;

    bool Fail(size_t at, const std::string& message) {
        error.message = message;
        error.column = ColumnAt(line, at);
        return false;
    }

    // A backslash escape at i inside a string.
    bool Escape(Token& t) {
        // Needs a character after the backslash, which String checks before calling. The position
        // of the backslash is kept in at, because i moves on before the escape is known to be good
        // and both the error and a placeholder's column must point at the backslash.
        const size_t at = i;
        const char e = line[i + 1];
        i += 2;
        if (e == 'n') {
            t.text += '\n';
        } else if (e == '0') {
            t.text += '\0';
        } else if (e == '\\' || e == '"') {
            t.text += e;
        } else if (e == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 &&
                   HexDigit(line[i + 1]) >= 0) {
            // Here i already stands on the first hex digit: \x41 gives 4 * 16 + 1 = 65. The
            // placeholder is noted before the byte is appended, so text.size() is the index that
            // byte is about to take. Character keeps the same order.
            const auto code = static_cast<uint8_t>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
            if (IsPlaceholderGlyph(code))
                t.placeholders.emplace_back(t.text.size(), ColumnAt(line, at));
            t.text += static_cast<char>(code);
            i += 2;
        } else {
            return Fail(at, Format("unknown escape \\%c in a string (use \\n, \\\\, "
                                   "\\\", \\0 or \\xHH)",
                                   e));
        }
        return true;
    }

    // A UTF-8 character at i inside a string, stored as its code page 1251 byte.
    bool Character(Token& t) {
        const auto b = static_cast<uint8_t>(line[i]);
        // Raw control characters, a tab among them, are refused inside a string and must be
        // written as escapes. This is tested before decoding, since these bytes are valid UTF-8
        // and would otherwise pass.
        if (b < 0x20 || b == 0x7F) {
            return Fail(i, Format("control character 0x%02X in a string: write it as "
                                  "\\x%02X",
                                  b, b));
        }
        uint32_t character = 0;
        // DecodeUtf8 gives the number of bytes the character takes, with 0 meaning the bytes do
        // not decode. One source character of several bytes becomes a single byte of text, so the
        // length limits on names and messages count characters as the game stores them.
        const size_t n = DecodeUtf8(line, i, character);
        if (n == 0) {
            return Fail(i, Format("byte 0x%02X is not UTF-8: the source is read as "
                                  "UTF-8 (write a code page 1251 byte as \\x%02X)",
                                  b, b));
        }
        uint8_t code = 0;
        if (!UnicodeToCp1251(character, code)) {
            return Fail(i, DescribeCharacter(character) +
                               " has no code in code page 1251, the font's code page, "
                               "so the game cannot show it");
        }
        if (IsPlaceholderGlyph(code)) t.placeholders.emplace_back(t.text.size(), ColumnAt(line, i));
        t.text += static_cast<char>(code);
        i += n;
        return true;
    }

    // A string from its opening quote at i to its closing one.
    bool String(Token& t) {
        const size_t opening = i;
        t.quoted = true;
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                ++i;
                return true;
            }
            if (line[i] == '\\') {
                // A backslash that ends the line has nothing to escape. Leaving the loop reports
                // the string as unclosed, at its opening quote, and keeps Escape from reading past
                // the end of the line.
                if (i + 1 >= line.size()) break;
                if (!Escape(t)) return false;
            } else if (!Character(t)) {
                return false;
            }
        }
        return Fail(opening, "a string is not closed with \"");
    }

    // The '#' test is made where a token could begin, so a '#' inside a word belongs to that word:
    // 12#x is one token, while 12 #x is the number and a comment. A quote inside a word is
    // likewise an ordinary character. A string ends at its closing quote, so what follows starts a
    // new token even without a blank between them. On failure the tokens read before the error
    // stay in the list.
    bool Run(std::vector<Token>& tokens) {
        tokens.clear();
        while (i < line.size()) {
            if (IsBlank(line[i])) {
                ++i;
                continue;
            }
            if (line[i] == '#') break;
            Token t;
            t.column = ColumnAt(line, i);
            t.begin = i;
            if (line[i] == '"') {
                if (!String(t)) return false;
            } else {
                while (i < line.size() && !IsBlank(line[i])) t.text += line[i++];
            }
            t.end = i;
            tokens.push_back(t);
        }
        return true;
    }
};

// Splits a line into words and quoted strings; '#' outside a string starts a comment.
// Strings are UTF-8: each character becomes its code page 1251 byte, and the escapes
// give any byte.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, TokenError& error) {
    LineReader reader{line, error};
    return reader.Run(tokens);
}

// Decimal (optionally negative) or 0x hexadecimal, within [lo, hi].
bool ParseNumber(const Token& t, int64_t lo, int64_t hi, int64_t& value) {
    // A quoted token is never a number, so "12" in quotes is refused where 12 is accepted. A
    // leading plus sign is refused too.
    if (t.quoted || t.text.empty()) return false;
    const std::string& s = t.text;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    int base = 10;
    // The prefix counts only with at least one character after it. A bare 0x stays in base 10 and
    // fails on the x, while -0x10 skips the sign and the prefix and gives -16.
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = base == 16 ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0) return false;
        v = v * base + d;
        // Checked after each digit, so v is at most 2^40 when the next step multiplies it, and v *
        // 16 + 15 stays far inside int64_t however long the text is. Numbers above 2^40 in
        // magnitude are therefore refused even when the caller's range is wider.
        if (v > (int64_t{1} << 40)) return false;
    }
    value = negative ? -v : v;
    return value >= lo && value <= hi;
}

// A map row: the tile characters, optionally followed by blanks and a comment.
bool IsMapText(const std::string& text) {
    // Used by Header to recognise a surplus map row and give it a clearer message than "unknown
    // line". It does not check the length, so a row that is too short or too long is recognised as
    // well.
    for (char c : text) {
        if (std::strchr(".0123456789ABCDEFabcdef?", c) == nullptr) return false;
    }
    return !text.empty();
}

// The state of one parse. Run walks n over rows and ReadLine sends each line to the parser of its
// statement, which fills doc and notes the line number in lines. The two change together: a record
// and its line number are appended side by side, so the same index names both. Errors are
// collected in problems rather than ending the parse, so the bool a statement returns mostly just
// cuts that statement short.
struct Parser {
    LevelDocument& doc;
    LevelSourceLines& lines;
    std::vector<LevelDiagnostic>& problems;
    int line = 0;
    // Fail uses this column and sets it back to 0, so a column noted for one error cannot leak
    // into the next. Set it immediately before the Fail it belongs to; 0 means the column is not
    // known.
    int32_t failColumn = 0; // the column of the next Fail, when known
    std::set<std::string> seenKeys;
    bool mapSeen = false;
    bool startSeen = false;
    // The three arrays tie '?' cells to their tile lines, indexed by row * kMapSize + column.
    // MapRow marks a cell and its line, Tile marks it as given, and Finish reports the cells that
    // were marked but never given.
    bool questionTiles[kTileCount] = {};
    int questionLine[kTileCount] = {};
    bool tileLine[kTileCount] = {};
    bool versionSeen = false;
    // The source's lines, without their line feeds, and what each holds.
    std::vector<std::string> rows;
    // layout.lines runs parallel to rows: index n is the same line in both. Place, MapRow and Tile
    // fill in the entry at n, and ParseLevelSourceLayout moves the whole layout out at the end.
    LevelSourceLayout layout;
    size_t n = 0; // the index of the line being read

    Parser(LevelDocument& d, LevelSourceLines& l, std::vector<LevelDiagnostic>& p)
        : doc(d), lines(l), problems(p) {}

    // Returns false so that a caller can report and leave in one statement. Returning false does
    // not stop the parse: reading goes on with the next line unless the version statement is what
    // failed.
    bool Fail(const std::string& what) {
        LevelDiagnostic d;
        d.line = line;
        d.column = failColumn;
        d.message = what;
        problems.push_back(d);
        failColumn = 0;
        return false;
    }

    // Takes its column as an argument and leaves failColumn alone, so a warning cannot use up the
    // column meant for an error.
    void Warn(int32_t column, DiagnosticSubject subject, int32_t index, const std::string& what) {
        LevelDiagnostic d;
        d.severity = DiagnosticSeverity::Warning;
        d.line = line;
        d.column = column;
        d.subject = subject;
        d.index = index;
        d.message = what;
        problems.push_back(d);
    }

    // The range has to suit T, because the value is cast without another check; out keeps its old
    // value when the token is refused. Passing a range wider than T is how a field accepts a value
    // in both its signed and unsigned spelling.
    template <typename T>
    bool Number(const Token& t, const char* field, int64_t lo, int64_t hi, T& out) {
        int64_t v = 0;
        if (!ParseNumber(t, lo, hi, v)) {
            failColumn = t.column;
            return Fail(Format("%s: \"%s\" is not a number in %" PRId64 "..%" PRId64, field,
                               t.text.c_str(), lo, hi));
        }
        out = static_cast<T>(v);
        return true;
    }

    // key=value options after the positional fields of a record.
    bool Options(const std::vector<Token>& tokens, size_t from,
                 const std::vector<std::string>& allowed, std::vector<int64_t>& values,
                 std::vector<bool>& given, const std::vector<int64_t>& lo,
                 const std::vector<int64_t>& hi) {
        // allowed, lo, hi, values and given are parallel, and an option's place in allowed is its
        // place in values. Options may come in any order, and one that is not given reads as 0. A
        // quoted token is refused here even if it holds an equals sign.
        values.assign(allowed.size(), 0);
        given.assign(allowed.size(), false);
        for (size_t i = from; i < tokens.size(); ++i) {
            const std::string& t = tokens[i].text;
            const size_t eq = tokens[i].quoted ? std::string::npos : t.find('=');
            if (eq == std::string::npos) return Fail("unexpected \"" + t + "\"");
            const std::string key = t.substr(0, eq);
            size_t k = 0;
            while (k < allowed.size() && allowed[k] != key) ++k;
            if (k == allowed.size()) return Fail("unknown option \"" + key + "\"");
            if (given[k]) return Fail("option \"" + key + "\" given twice");
            // The value is a fresh token without a column, so an error in it is reported with
            // column 0, by line alone. An option with nothing after the equals sign gives an empty
            // text, which ParseNumber refuses.
            Token value;
            value.text = t.substr(eq + 1);
            if (!Number(value, key.c_str(), lo[k], hi[k], values[k])) return false;
            given[k] = true;
        }
        return true;
    }

    bool Key(const std::string& key) {
        // The key is recorded even if the statement then turns out to be wrong, so a second
        // attempt at the same statement is still reported as a repeat.
        if (!seenKeys.insert(key).second) return Fail("\"" + key + "\" is given twice");
        return true;
    }

    // A header statement seen for the first time, with its number of values.
    bool Once(const std::vector<Token>& t, const std::string& seenAs, size_t values) {
        // seenAs can differ from the word on the line: two spellings of one field pass the same
        // key and so exclude each other. The count is tested as values + 1 because t[0] is the
        // statement word itself, and callers may index t up to values once this returns true.
        if (!Key(seenAs)) return false;
        if (t.size() != values + 1) {
            return Fail(Format("\"%s\" takes %zu value%s", t[0].text.c_str(), values,
                               values == 1 ? "" : "s"));
        }
        return true;
    }

    bool Start(const std::vector<Token>& t) {
        if (!Once(t, "start", 3)) return false;
        // Set before the numbers are read, so a start line with a bad number is not also reported
        // as missing by Finish. The chain below stops at the first bad number, which gives one
        // error for the line.
        startSeen = true;
        lines.start = line;
        return Number(t[1], "start column", 0, 65535, doc.startX) &&
               Number(t[2], "start row", 0, 65535, doc.startY) &&
               Number(t[3], "start angle", 0, 65535, doc.startAngle);
    }

    bool Dimension(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        if (!Once(t, key, 1)) return false;
        (key == "width" ? lines.width : lines.height) = line;
        return Number(t[1], key.c_str(), 0, 65535, key == "width" ? doc.width : doc.height);
    }

    // ceiling, floor, reserved: 32-bit values.
    bool Word(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        if (!Once(t, key, 1)) return false;
        // The conditional yields a reference to the field itself, which needs the three fields to
        // have the same type. Header sends just these three words here, so the last branch can
        // stand for "reserved" without testing for it.
        uint32_t& field = key == "ceiling" ? doc.ceilingColour
                          : key == "floor" ? doc.floorColour
                                           : doc.reserved;
        return Number(t[1], key.c_str(), 0, 0xFFFFFFFF, field);
    }

    bool Flags(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        // Both spellings register as "flags", so a source cannot give "flags" and "ignored-flags"
        // together. Which spelling is right depends on doc.version, one reason the version has to
        // be read before any other statement.
        if (!Once(t, "flags", 1)) return false;
        lines.flags = line;
        const bool scene = HasScene(doc.version);
        if ((key == "flags") != scene) {
            return Fail(scene ? "version 4 reads the scene flags: write \"flags\""
                              : "the scene flags are read in version 4 only: write "
                                "\"ignored-flags\" to keep a stored value");
        }
        return Number(t[1], key.c_str(), 0, 65535, doc.sceneFlags);
    }

    // The counts a version stores but does not read.
    bool IgnoredCount(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        if (!Once(t, key, 1)) return false;
        if (key == "ignored-portal-count") {
            // Where the version has portals, this line is refused and portalCountField keeps the
            // value the document started with. The event and message counts below follow the same
            // rule, with HasScene as the test.
            if (HasPortals(doc.version)) return Fail("only version 1 ignores the portal count");
            return Number(t[1], key.c_str(), 0, 65535, doc.portalCountField);
        }
        if (HasScene(doc.version)) return Fail("version 4 counts its events and messages itself");
        return Number(t[1], key.c_str(), 0, 65535,
                      key == "ignored-event-count" ? doc.eventCountField : doc.messageCountField);
    }

    bool Header(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        if (key == "start") return Start(t);
        if (key == "width" || key == "height") return Dimension(t);
        if (key == "ceiling" || key == "floor" || key == "reserved") return Word(t);
        if (key == "flags" || key == "ignored-flags") return Flags(t);
        if (key == "ignored-portal-count" || key == "ignored-event-count" ||
            key == "ignored-message-count") {
            return IgnoredCount(t);
        }
        // After a complete map, a lone word made of tile characters is most likely a row too many,
        // so it gets its own message. Without mapSeen the same word is reported as an unknown
        // line.
        if (IsMapText(key) && t.size() == 1 && mapSeen) {
            return Fail(Format("a map row here? the map above already has its %d rows, and a map "
                               "has exactly %d",
                               kMapSize, kMapSize));
        }
        return Fail("unknown line \"" + key +
                    "\" (a statement is version, start, ceiling, "
                    "floor, flags, reserved, map, sprite, portal, event, message or tile)");
    }

    bool Sprite(const std::vector<Token>& t) {
        if (t.size() < 5) return Fail("sprite needs X Y TEXTURE SCALE");
        SpriteRecord s{};
        // The range covers both readings of a 32-bit value, so a field can be written as a
        // negative number or as its unsigned hex form. For distance, 0xFFFFFFFF passes the check
        // and the cast to int32_t below turns it into -1.
        constexpr int64_t kLo = INT32_MIN;
        constexpr int64_t kHi = UINT32_MAX;
        if (!Number(t[1], "sprite x", kLo, kHi, s.x) || !Number(t[2], "sprite y", kLo, kHi, s.y) ||
            !Number(t[3], "sprite texture", 0, kHi, s.texture) ||
            !Number(t[4], "sprite scale", kLo, kHi, s.scale)) {
            return false;
        }
        std::vector<int64_t> v;
        std::vector<bool> given;
        if (!Options(t, 5, {"distance", "reserved"}, v, given, {kLo, 0}, {kHi, kHi})) return false;
        s.distanceSq = static_cast<int32_t>(v[0]);
        s.reserved = static_cast<uint32_t>(v[1]);
        // The record is appended after all its fields have been read, so a faulty line leaves
        // neither a half-filled sprite nor a line number behind. Portal and Event do the same.
        doc.sprites.push_back(s);
        lines.sprites.push_back(line);
        return true;
    }

    bool Portal(const std::vector<Token>& t) {
        if (!HasPortals(doc.version)) return Fail("version 1 files hold no portals");
        // The quoted test comes second because t[3] exists only once the token count has been
        // checked. It also catches a destination written without quotes.
        if (t.size() < 8 || !t[3].quoted) {
            return Fail("portal needs TILEX TILEY \"DESTINATION\" DESTX DESTY ANGLE FADE");
        }
        // The record starts as zeros, and memcpy below writes just the bytes of the name, so the
        // rest of destName stays zero and the same source gives the same bytes.
        PortalRecord p{};
        if (!Number(t[1], "portal tileX", 0, 255, p.tileX) ||
            !Number(t[2], "portal tileY", 0, 255, p.tileY)) {
            return false;
        }
        if (t[3].text.size() > kLevelNameBytes) {
            failColumn = t[3].column;
            return Fail(Format("portal destination has %zu characters; a level name has at most "
                               "%d and the terminating zero",
                               t[3].text.size(), kLevelNameBytes - 1));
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
        if (!Options(t, 8, {"reserved"}, v, given, {0}, {255})) return false;
        p.reserved = static_cast<uint8_t>(v[0]);
        doc.portals.push_back(p);
        lines.portals.push_back(line);
        return true;
    }

    // What an event line holds after its tick and opcode word.
    struct EventFields {
        // Filled in steps: NamedParameters sets the positional values and next, then EventOptions
        // reads from next onward and completes params. The defaults suit an opcode written as a
        // number, which has no positional parameters and takes its options from token 3.
        uint32_t params[3] = {};
        int positional = 0; // how many of the params come by position
        size_t next = 3;    // the first token after them
        bool flagSet = false;
    };

    // sound SLOT|stop [loop|once]
    bool SoundParameters(const std::vector<Token>& t, SceneEvent& ev, EventFields& f) {
        if (t.size() < 4) return Fail("sound needs a message slot or \"stop\"");
        // The word stop is shorthand for kStopSoundSlot. It must be unquoted, and a quoted one
        // falls through to Number and is refused as not a number.
        if (t[3].text == "stop" && !t[3].quoted) {
            f.params[0] = kStopSoundSlot;
        } else if (!Number(t[3], "sound slot", 0, UINT32_MAX, f.params[0])) {
            return false;
        }
        f.next = 4;
        if (f.next < t.size() && !t[f.next].quoted &&
            (t[f.next].text == "loop" || t[f.next].text == "once")) {
            ev.flag = t[f.next].text == "loop" ? 1 : 0;
            // With loop or once read, EventOptions no longer offers flag=, so a line cannot set
            // the flag in two ways; a flag= after either word is reported as an unknown option.
            f.flagSet = true;
            ++f.next;
        }
        return true;
    }

    // A named opcode's parameters by position.
    bool NamedParameters(const std::vector<Token>& t, int op, SceneEvent& ev, EventFields& f) {
        // The index of the name in kOpNames is the opcode stored in the file, so the order of that
        // table is part of the format this parser reads.
        ev.opcode = static_cast<uint8_t>(op);
        f.positional = kOpShapes[op].positional;
        if (op == OpSound) return SoundParameters(t, ev, f);
        if (t.size() < 3 + static_cast<size_t>(f.positional)) {
            return Fail(Format("%s takes %d parameter%s", kOpNames[op], f.positional,
                               f.positional == 1 ? "" : "s"));
        }
        for (int i = 0; i < f.positional; ++i) {
            if (!Number(t[3 + i], Format("%s parameter %d", kOpNames[op], i + 1).c_str(), 0,
                        UINT32_MAX, f.params[i])) {
                return false;
            }
        }
        // Tokens 0 to 2 are the word event, the tick and the opcode. With two positional
        // parameters these are tokens 3 and 4, and the options begin at 5.
        f.next = 3 + f.positional;
        return true;
    }

    // The parameters not given by position, and the flag, as p1=, p2=, p3=, flag=.
    bool EventOptions(const std::vector<Token>& t, SceneEvent& ev, EventFields& f) {
        std::vector<std::string> keys;
        std::vector<int64_t> lo, hi;
        // Offers just the parameters that did not come by position. With one positional parameter
        // the keys are p2, p3 and flag, so giving p1= as well is an unknown option rather than a
        // silent overwrite.
        for (int i = f.positional; i < 3; ++i) {
            keys.push_back(Format("p%d", i + 1));
            lo.push_back(0);
            hi.push_back(UINT32_MAX);
        }
        if (!f.flagSet) {
            keys.push_back("flag");
            lo.push_back(0);
            hi.push_back(255);
        }
        std::vector<int64_t> v;
        std::vector<bool> given;
        if (!Options(t, f.next, keys, v, given, lo, hi)) return false;
        // k walks the values in the order the keys were added above. With one positional
        // parameter, v[0] goes to params[1] and v[1] to params[2], which leaves k at 2, the place
        // of flag. Changing the order of the keys means changing this walk too.
        size_t k = 0;
        for (int i = f.positional; i < 3; ++i, ++k) f.params[i] = static_cast<uint32_t>(v[k]);
        if (!f.flagSet) ev.flag = static_cast<uint8_t>(v[k]);
        return true;
    }

    bool Event(const std::vector<Token>& t) {
        if (!HasScene(doc.version)) return Fail("scene events need version 4");
        if (t.size() < 3) return Fail("event needs TICK OPCODE");
        SceneEvent ev{};
        if (!Number(t[1], "event tick", 0, 65535, ev.tick)) return false;
        int op = 0;
        while (op < kOpCount && t[2].text != kOpNames[op]) ++op;
        EventFields f;
        // A quoted opcode name matches the table's text but is not accepted as a name. It goes on
        // to ParseNumber, which refuses quoted tokens, and ends as an unknown opcode. A number is
        // the way to write an opcode that has no name, with its parameters as p1= to p3=.
        if (op < kOpCount && !t[2].quoted) {
            if (!NamedParameters(t, op, ev, f)) return false;
        } else if (int64_t code = 0; ParseNumber(t[2], 0, 255, code)) {
            ev.opcode = static_cast<uint8_t>(code);
        } else {
            failColumn = t[2].column;
            return Fail("unknown opcode \"" + t[2].text +
                        "\" (end, wait, move, turn, caption, hidecaption, sound, fade, portal, "
                        "or a number)");
        }
        if (!EventOptions(t, ev, f)) return false;
        ev.p1 = f.params[0];
        ev.p2 = f.params[1];
        ev.p3 = f.params[2];
        doc.events.push_back(ev);
        lines.events.push_back(line);
        return true;
    }

    bool Message(const std::vector<Token>& t) {
        if (!HasScene(doc.version)) return Fail("messages need version 4");
        if (t.size() != 3 || !t[2].quoted) return Fail("message needs SLOT \"TEXT\"");
        size_t slot = 0;
        if (!Number(t[1], "message slot", 0, 65535, slot)) return false;
        // The slot is written out for the reader but not stored: the message's position in
        // doc.messages is its number. After two messages the next line must therefore say 2, and
        // anything else is an error rather than a gap or a reordering.
        if (slot != doc.messages.size()) {
            return Fail(Format("message slot %zu is out of order: messages are numbered from 0, "
                               "so this one is %zu",
                               slot, doc.messages.size()));
        }
        if (t[2].text.size() > kMessageBytes) {
            failColumn = t[2].column;
            // An empty message takes the place of the one that is too long. Without it, the next
            // line would be reported as out of order because of this error. Its line number is
            // added as well, to keep both lists the same length.
            doc.messages.emplace_back(); // the slots after it keep their numbers
            lines.messages.push_back(line);
            return Fail(Format("message %zu has %zu characters; a message holds at most %d "
                               "characters and the terminating zero",
                               slot, t[2].text.size(), kMessageBytes - 1));
        }
        SceneMessage m{};
        std::memcpy(m.text, t[2].text.data(), t[2].text.size());
        const int32_t index = static_cast<int32_t>(doc.messages.size());
        // Gives one warning for each such character, at the column where it stands in the source.
        // The index is the slot this message is about to take, since it is appended after the
        // loop. A code with no Unicode character is described as a byte, because there is nothing
        // to show between the quotes.
        for (const auto& [at, column] : t[2].placeholders) {
            const auto code = static_cast<uint8_t>(t[2].text[at]);
            uint32_t character = 0;
            std::string shown;
            if (Cp1251ToUnicode(code, character)) {
                shown.push_back('\'');
                AppendUtf8(character, shown);
                shown.append("' is");
            } else {
                shown.append("byte");
            }
            Warn(column, DiagnosticSubject::Message, index,
                 Format("message %d: %s code 0x%02X of code page 1251, which the font draws as "
                        "its placeholder '?'",
                        index, shown.c_str(), code));
        }
        doc.messages.push_back(m);
        lines.messages.push_back(line);
        return true;
    }

    bool Tile(const std::vector<Token>& t) {
        if (!mapSeen) return Fail("\"tile\" lines follow the map");
        if (t.size() != 4) return Fail("tile needs COLUMN ROW CODE");
        int32_t column = 0, row = 0;
        uint8_t code = 0;
        if (!Number(t[1], "tile column", 0, kMapSize - 1, column) ||
            !Number(t[2], "tile row", 0, kMapSize - 1, row) ||
            !Number(t[3], "tile code", 0, 255, code)) {
            return false;
        }
        // Cells are numbered row by row: with 32 columns, column 5 of row 2 is 2 * 32 + 5 = 69.
        // The source gives the column first, while the index needs the row first.
        const int32_t i = row * kMapSize + column;
        // Requiring the '?' keeps the map and the tile lines from disagreeing: a cell has its code
        // either in the map or in one tile line. MapRow stored 0 for the cell, and this statement
        // replaces it.
        if (!questionTiles[i]) {
            return Fail(Format("tile (%d, %d) is not marked '?' in the map", column, row));
        }
        if (tileLine[i]) return Fail(Format("tile (%d, %d) is given twice", column, row));
        tileLine[i] = true;
        doc.tiles[i] = code;
        // Place cannot know the cell before the numbers are read, so the index is set here. The
        // rewriter finds the tile line of a cell by it.
        layout.lines[n].index = i;
        return true;
    }

    bool MapRow(const std::string& text, int32_t row) {
        // A row is read as characters, not through Tokenize, and a '#' cannot be a tile, so the
        // first one ends the row even with no blank before it. If there is none, find gives npos
        // and substr keeps the whole line.
        std::string s = text.substr(0, text.find('#')); // a comment may follow the row
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.pop_back();
        size_t lead = 0;
        while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t')) ++lead;
        s = s.substr(lead);
        lines.mapRows[row] = line;
        lines.mapColumns[row] = ColumnAt(text, lead);
        SourceLine& at = layout.lines[n];
        at.statement = SourceStatement::MapRow;
        at.index = row;
        // The code span starts at the first tile character, so the tile of a column stands at
        // codeBegin + column. The rewriter replaces single characters on that basis, which is why
        // indentation must not be counted in the span.
        at.codeBegin = at.begin + lead;
        at.codeEnd = at.codeBegin + s.size();
        if (s.size() != static_cast<size_t>(kMapSize)) {
            // A row of the wrong length is not read at all, since there is no telling which column
            // was dropped or added. Returning before the loop also keeps s[column] within the
            // text.
            return Fail(Format("map row %d has %zu characters, not %d", row, s.size(), kMapSize));
        }
        bool ok = true;
        for (int32_t column = 0; column < kMapSize; ++column) {
            const char c = s[column];
            int code = -1;
            if (c == '.' || c == '0') code = 0;
            if (c >= '1' && c <= '9') code = c - '0';
            if (c >= 'A' && c <= 'F') code = c - 'A' + 10;
            if (c >= 'a' && c <= 'f') code = c - 'a' + 10;
            const int32_t i = row * kMapSize + column;
            if (c == '?') {
                // The cell holds 0 until its tile line is read. Its source line is kept because a
                // missing tile line is discovered at the end of the source, yet has to be reported
                // here.
                questionTiles[i] = true;
                questionLine[i] = line;
                code = 0;
            }
            if (code < 0) {
                failColumn = ColumnAt(text, lead + column);
                // The loop goes on after a bad character, so one pass reports all of them in the
                // row; ok remembers that there was at least one.
                ok = Fail(Format("map row %d, column %d: '%c' is not a tile (. 1-9 A-F, or ? "
                                 "with a tile line)",
                                 row, column, c));
                continue;
            }
            doc.tiles[i] = static_cast<uint8_t>(code);
        }
        return ok;
    }

    // The statement words that end a map whose rows run short.
    static bool IsBlankLine(const std::string& text) {
        // A line holding just a comment gives no tokens and so counts as blank. A line that cannot
        // be tokenized does not, and RowMissing then leaves it to be read as a row.
        std::vector<Token> tokens;
        TokenError ignored;
        return Tokenize(text, tokens, ignored) && tokens.empty();
    }

    // Looks at the first word alone, so a statement with faulty values still ends a short map and
    // gets its own error when it is read.
    static bool StartsStatement(const std::string& text) {
        std::vector<Token> tokens;
        TokenError ignored;
        return Tokenize(text, tokens, ignored) && !tokens.empty() && IsStatement(tokens[0].text);
    }

    // These are the same words StatementOf knows. A new statement has to be added to both: if it
    // were missing here, one that follows a short map would be read as a bad map row.
    static bool IsStatement(const std::string& word) {
        static const char* const kWords[] = {"version",
                                             "start",
                                             "ceiling",
                                             "floor",
                                             "flags",
                                             "reserved",
                                             "map",
                                             "sprite",
                                             "portal",
                                             "event",
                                             "message",
                                             "tile",
                                             "width",
                                             "height",
                                             "ignored-flags",
                                             "ignored-portal-count",
                                             "ignored-event-count",
                                             "ignored-message-count"};
        for (const char* w : kWords) {
            if (word == w) return true;
        }
        return false;
    }

    // Splits the source into lines (a byte-order mark is how some editors begin a UTF-8
    // file; the final line feed ends the last line rather than starting another).
    void SplitRows(const std::string& source) {
        layout.bodyBegin = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        size_t pos = layout.bodyBegin;
        // The condition admits pos == source.size(), so a source that ends with a line feed gives
        // one more, empty row. "a\n" gives "a" and "", and the second is taken off again below. An
        // empty source also gives one empty row and ends with none.
        while (pos <= source.size()) {
            size_t end = source.find('\n', pos);
            if (end == std::string::npos) end = source.size();
            rows.push_back(source.substr(pos, end - pos));
            SourceLine at;
            at.begin = pos;
            at.end = end;
            layout.lines.push_back(at);
            pos = end + 1;
        }
        // Has to be worked out before the empty last row is removed, because that row is the sign
        // of the line feed. The size test tells an empty source, which has a single empty row and
        // no line feed, from "\n", which has two.
        layout.finalLineFeed = !rows.empty() && rows.back().empty() && rows.size() > 1;
        if (!rows.empty() && rows.back().empty()) {
            // Both lists lose their last entry together, since n indexes the two of them.
            rows.pop_back();
            layout.lines.pop_back();
        }
    }

    // A line that cannot be tokenized.
    void Unreadable(const TokenError& tokenError) {
        failColumn = tokenError.column;
        Fail(tokenError.message);
        // A message that cannot be read still takes its slot, so the ones after it are not
        // reported out of order.
        const size_t word = rows[n].find_first_not_of(" \t");
        if (word != std::string::npos && rows[n].compare(word, 8, "message ") == 0) {
            doc.messages.emplace_back();
            lines.messages.push_back(line);
        }
    }

    bool Version(const std::vector<Token>& t) {
        // Reached for the first readable statement, whatever it is. A failure here ends the parse,
        // because the statements after it are accepted or refused by doc.version, and without one
        // they would give misleading errors.
        if (t[0].text != "version" || t.size() != 2) {
            return Fail("the first statement of a level source is \"version N\" (N is 1.." +
                        std::to_string(kLevelMaxVersion) + ")");
        }
        if (!Number(t[1], "version", 1, kLevelMaxVersion, doc.version)) return false;
        lines.version = line;
        versionSeen = true;
        return true;
    }

    // The map's rows end early at a statement where a row belongs, or at blank or comment
    // lines followed by a statement or the end. True when the row at n is missing.
    bool RowMissing(int32_t row, int mapLine) {
        // On entry n is the line where the row should stand. There are three outcomes: tile text
        // right there is read as the row, tile text after a gap is reported once and then read,
        // and a statement or the end of the source means the map is short.
        size_t next = n;
        while (next < rows.size() && IsBlankLine(rows[next])) ++next;
        const bool statement = next < rows.size() && StartsStatement(rows[next]);
        if (next < rows.size() && !statement) {
            if (next > n) {
                // Rows follow after the gap: the gap is the mistake, not a short row.
                Fail(Format("a blank or comment line inside the map; its %d rows follow "
                            "\"map\" one after another",
                            kMapSize));
                // Skips the gap so that the caller reads the next text as this same row. The row
                // number does not advance, and one blank line does not make the rows after it
                // wrong as well. The line number must follow n, because the row's own errors use
                // it.
                n = next;
                line = static_cast<int>(n + 1);
            }
            return false;
        }
        // Past the end there is no line to point at, so the error is placed on the last line of
        // the source.
        if (n >= rows.size()) line = static_cast<int>(rows.size());
        // Chooses between singular and plural: in a map of 32 rows, stopping at row 30 gives "rows
        // 30..31 are missing", and stopping at row 31 gives "row 31 is missing".
        const bool several = row + 1 < kMapSize;
        Fail(Format("the map (line %d) has %d rows, not %d: row%s %d%s%s %s missing", mapLine, row,
                    kMapSize, several ? "s" : "", row, several ? ".." : "",
                    several ? std::to_string(kMapSize - 1).c_str() : "", several ? "are" : "is"));
        // The loop in Run adds one to n after each line, so stepping back makes it arrive at the
        // line where the row was expected. Without this, a statement standing there would be
        // skipped without being read.
        if (statement) --n; // the statement is read as such
        return true;
    }

    // "map" and the 32 rows after it.
    void Map(const std::vector<Token>& t) {
        if (mapSeen) {
            // The rows of a second map are not consumed here, so they are read as ordinary lines
            // and reported as surplus rows. The tiles of the first map stay as they are.
            Fail("\"map\" is given twice");
            return;
        }
        if (t.size() != 1) Fail(Format("\"map\" stands alone; its %d rows follow", kMapSize));
        // Set before the rows are read: even a map with faulty or missing rows counts as seen, so
        // tile lines after it are still checked and Finish does not also call the map missing.
        mapSeen = true;
        lines.map = line;
        const int mapLine = line;
        for (int32_t row = 0; row < kMapSize; ++row) {
            // Advances before reading, so on leaving the loop n stands on the last row consumed
            // and the loop in Run moves on to the line after the map.
            ++n;
            line = static_cast<int>(n + 1);
            if (RowMissing(row, mapLine)) break;
            MapRow(rows[n], row);
        }
    }

    static SourceStatement StatementOf(const std::string& key) {
        static const std::pair<const char*, SourceStatement> kKinds[] = {
            {"version", SourceStatement::Version},
            {"width", SourceStatement::Width},
            {"height", SourceStatement::Height},
            {"start", SourceStatement::Start},
            {"ceiling", SourceStatement::Ceiling},
            {"floor", SourceStatement::Floor},
            {"flags", SourceStatement::Flags},
            {"ignored-flags", SourceStatement::Flags},
            {"ignored-portal-count", SourceStatement::IgnoredPortalCount},
            {"ignored-event-count", SourceStatement::IgnoredEventCount},
            {"ignored-message-count", SourceStatement::IgnoredMessageCount},
            {"reserved", SourceStatement::Reserved},
            {"map", SourceStatement::Map},
            {"tile", SourceStatement::Tile},
            {"sprite", SourceStatement::Sprite},
            {"portal", SourceStatement::Portal},
            {"event", SourceStatement::Event},
            {"message", SourceStatement::Message},
        };
        // Both spellings of the flags give the same kind, since they fill one field. An unknown
        // word gives None, and Header reports it when the line is read. Map rows have no word, so
        // MapRow sets their kind itself.
        for (const auto& [word, kind] : kKinds) {
            if (key == word) return kind;
        }
        return SourceStatement::None;
    }

    // Notes what the statement at n is, and which record, before it is read.
    void Place(const std::vector<Token>& t) {
        SourceLine& at = layout.lines[n];
        // Token offsets count from the start of the line, layout offsets from the start of the
        // source. The span from the first token to the last leaves out the indentation, the
        // comment and a carriage return, which lets a save replace the statement and keep the
        // rest.
        at.codeBegin = at.begin + t.front().begin;
        at.codeEnd = at.begin + t.back().end;
        at.statement = StatementOf(t[0].text);
        // The size of the list before the record is added is the index it will get, so this must
        // run before the statement is parsed. Header statements leave at -1, and a tile line gets
        // its index from Tile.
        size_t count = 0;
        switch (at.statement) {
        case SourceStatement::Sprite: count = doc.sprites.size(); break;
        case SourceStatement::Portal: count = doc.portals.size(); break;
        case SourceStatement::Event: count = doc.events.size(); break;
        case SourceStatement::Message: count = doc.messages.size(); break;
        default: return;
        }
        at.index = static_cast<int32_t>(count);
    }

    // Reads a record or header statement.
    void Statement(const std::vector<Token>& t) {
        const std::string& key = t[0].text;
        if (key == "sprite") {
            Sprite(t);
        } else if (key == "portal") {
            Portal(t);
        } else if (key == "event") {
            Event(t);
        } else if (key == "message") {
            Message(t);
        } else if (key == "tile") {
            Tile(t);
        } else {
            Header(t);
        }
    }

    // The line at n (and, for the map, the rows after it). False when reading cannot go on.
    bool ReadLine(std::vector<Token>& t) {
        line = static_cast<int>(n + 1);
        TokenError tokenError;
        // A line that cannot be split into tokens costs just that line: the error is noted and
        // reading goes on, so the problems on later lines are found in the same run.
        if (!Tokenize(rows[n], t, tokenError)) {
            Unreadable(tokenError);
            return true;
        }
        if (t.empty()) return true;
        if (t[0].quoted) {
            Fail("a line begins with a string");
            return true;
        }
        Place(t);
        // While no version has been read, any statement goes to Version, which rejects the ones
        // that are not "version N". This is the one place where the result can be false and stop
        // the parse. It comes after Place, so the version line has its entry in the layout too.
        if (!versionSeen) return Version(t);
        if (t[0].text == "version") {
            Fail("\"version\" is given twice");
        } else if (t[0].text == "map") {
            Map(t);
        } else {
            Statement(t);
        }
        return true;
    }

    // What the whole source must hold, checked after its last line.
    void Finish() {
        line = rows.empty() ? 1 : static_cast<int>(rows.size());
        if (!startSeen) Fail("\"start COLUMN ROW ANGLE\" is missing");
        if (!mapSeen) Fail(Format("\"map\" with its %d rows is missing", kMapSize));
        // Runs at the end because a tile line may stand anywhere after the map. The line is set to
        // the row with the '?', not to the end of the source.
        for (int32_t i = 0; i < kTileCount; ++i) {
            if (questionTiles[i] && !tileLine[i]) {
                line = questionLine[i];
                Fail(Format("tile (%d, %d) is '?' but no tile line gives its code", i % kMapSize,
                            i / kMapSize));
            }
        }
        // 65535 is the largest count an unsigned 16-bit value can hold. The test is made once at
        // the end, so a source with too many records gives one error instead of one for each
        // record beyond the limit.
        const size_t limit = 65535;
        if (doc.sprites.size() > limit || doc.portals.size() > limit || doc.events.size() > limit ||
            doc.messages.size() > limit) {
            Fail("more than 65535 records of one kind cannot be counted in the header");
        }
    }

    bool Run(const std::string& source) {
        // The caller's three outputs are reset here, but the parser's own members, such as rows
        // and seenKeys, are not, so a Parser object serves a single Run. The callers below create
        // a new one each time.
        doc = LevelDocument{};
        lines = LevelSourceLines{};
        problems.clear();
        SplitRows(source);
        std::vector<Token> t;
        for (n = 0; n < rows.size(); ++n) {
            // Tested between lines. A map is read together with its rows in one step, so it can
            // add several problems past the limit before the loop stops.
            if (CountErrors(problems) >= kMaxListedProblems) break;
            if (!ReadLine(t)) return false;
        }
        // Reached when the source has no statement that could be read, such as one made of blank
        // and comment lines. Finish is not run, so the missing start and map are not listed on top
        // of this error.
        if (!versionSeen) {
            line = rows.empty() ? 1 : static_cast<int>(rows.size());
            return Fail("the source is empty: it begins with \"version N\"");
        }
        Finish();
        return CountErrors(problems) == 0;
    }
};

} // namespace

bool ParseLevelSource(const std::string& text, LevelDocument& doc, LevelSourceLines& lines,
                      std::vector<LevelDiagnostic>& problems) {
    Parser p(doc, lines, problems);
    const bool ok = p.Run(text);
    // Finish reports unresolved '?' cells on the map's lines after the problems of later lines are
    // already listed, so the list has to be sorted before it is shown.
    SortDiagnostics(problems);
    return ok;
}

bool ParseLevelSourceLayout(const std::string& text, LevelDocument& doc, LevelSourceLayout& layout,
                            std::vector<LevelDiagnostic>& problems) {
    LevelSourceLines lines;
    Parser p(doc, lines, problems);
    const bool ok = p.Run(text);
    SortDiagnostics(problems);
    // The layout is handed over whether or not the parse succeeded. After an error it may be
    // incomplete, for instance with lines that were never reached, so check the result before
    // using it.
    layout = std::move(p.layout);
    return ok;
}

bool TokenizeSourceLine(const std::string& line, std::vector<SourceToken>& tokens) {
    std::vector<Token> read;
    TokenError ignored;
    // Cleared before the line is read, so on failure the caller gets an empty list and not the
    // tokens before the error.
    tokens.clear();
    if (!Tokenize(line, read, ignored)) return false;
    for (Token& t : read) tokens.push_back({t.begin, t.end, std::move(t.text), t.quoted});
    return true;
}

bool SourceTokenNumber(const SourceToken& token, int64_t& value) {
    Token t;
    t.text = token.text;
    t.quoted = token.quoted;
    // The range here excludes nothing, but the limit of 2^40 inside ParseNumber still applies. A
    // token beyond it is reported as not a number, and the rewriter then compares such tokens by
    // their text.
    return ParseNumber(t, INT64_MIN, INT64_MAX, value);
}

bool ParseLevelText(const std::string& text, LevelDocument& doc, std::string& error) {
    LevelSourceLines lines;
    std::vector<LevelDiagnostic> problems;
    if (ParseLevelSource(text, doc, lines, problems)) return true;
    for (const LevelDiagnostic& d : problems) {
        // Warnings can stand before the first error in the sorted list, so they are passed over.
        // On success the function returns earlier and leaves error as it was, which means the
        // result, not the text, tells whether the parse worked.
        if (d.severity != DiagnosticSeverity::Error) continue;
        error = Format("%d: ", d.line) + d.message;
        break;
    }
    return false;
}
