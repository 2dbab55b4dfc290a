// SPDX-License-Identifier: MIT
// Parsing for taruk-replay: options, --dump frame lists and the --input key script.
#include "replay/replay_args.h"

#include <cstring>

#include "common/printable.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/byte_order_mark.h"

// Turns the command line, the --dump list and the text of a key script into plain structures,
// stopping at the first problem with a message for the user. ParseReplayArguments walks argv and
// passes options to TakeFlag, then to TakeValue, which parses a dump list at once but merely
// stores the script's path; ParseKeyScript is a separate call on the script's text. Frame lists
// and scripts share ParseRange, so both take the same F or F-L form. Results are written as
// parsing proceeds, so after a false return they may be partly filled.
const char* const kReplayUsage =
    "usage: taruk-replay [--frames N] [--input FILE] [--dump LIST] [--out DIR]\n"
    "                    [--trace FILE|-] [--timedemo] [LEVEL]\n"
    "Runs the viewer without a window from the current directory, for N frames\n"
    "(default 1) 16 ms apart on a virtual clock.\n"
    "  --input FILE   key script: lines 'RANGE KEY[+KEY...]', RANGE = F or F-L (0-based),\n"
    "                 keys W A S D UP DOWN LEFT RIGHT SHIFT E SPACE M F12 C TAB ESC UNFOCUS,\n"
    "                 '#' starts a comment\n"
    "  --dump LIST    frames to save as DIR/frame-NNNNNN.bmp, e.g. 3,10-20 or all\n"
    "  --out DIR      where dumped frames go (default .)\n"
    "  --trace FILE   one line of state per frame ('-' = standard output)\n"
    "  --timedemo     report the time per frame\n"
    "  --help, --version\n"
    "Reads assets/ from the current directory, else from the installed data directory.\n"
    "Exit code 0; 1 for a bad option value, script or output; 2 for an unknown option.\n";

namespace {

struct KeyName {
    const char* name;
    platform::Key key;
};

// Names must be in capitals here, because EqualsIgnoringCase folds just the user's text. A new key
// also belongs in the usage text and in the message of ParseKeys, which spell the list out.
constexpr KeyName kKeyNames[] = {
    {"W", platform::Key::W},       {"A", platform::Key::A},         {"S", platform::Key::S},
    {"D", platform::Key::D},       {"UP", platform::Key::Up},       {"DOWN", platform::Key::Down},
    {"LEFT", platform::Key::Left}, {"RIGHT", platform::Key::Right}, {"SHIFT", platform::Key::Shift},
    {"E", platform::Key::E},       {"SPACE", platform::Key::Space}, {"M", platform::Key::M},
    {"F12", platform::Key::F12},   {"C", platform::Key::C},         {"TAB", platform::Key::Tab},
    {"ESC", platform::Key::Esc},
};
// Kept out of the table because it has no platform::Key: it sets ScriptLine::unfocused instead of
// a mask bit.
constexpr const char* kUnfocusName = "UNFOCUS";

// Raises a to capitals, ASCII letters only, and compares it with b as it stands, so b must already
// be in capitals.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// A plain decimal number that fits 32 bits: no sign, no blanks, no trailing text.
bool ParseNumber(const std::string& text, uint32_t& value) {
    // 4294967295 has ten digits, so longer text is refused before the loop. Ten digits reach at
    // most 9999999999, which v holds without overflow, and one range check at the end is enough.
    // Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// "7" gives 7 to 7 and "10-20" gives 10 to 20, both ends included. The split is at the first dash,
// so "1-2-3" leaves "2-3" as the second number and fails, as does "-5" with its empty first
// number.
bool ParseRange(const std::string& text, FrameRange& range, std::string& error) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseNumber(text, range.first)) {
            error = "bad frame number '" + PrintableWord(text) + "'";
            return false;
        }
        range.last = range.first;
        return true;
    }
    if (!ParseNumber(text.substr(0, dash), range.first) ||
        !ParseNumber(text.substr(dash + 1), range.last)) {
        error = "bad frame range '" + PrintableWord(text) + "' (expected F or F-L)";
        return false;
    }
    if (range.last < range.first) {
        error = "frame range '" + PrintableWord(text) + "' ends before it starts";
        return false;
    }
    return true;
}

// '\r' counts as blank so that scripts with CRLF line ends parse like those with LF;
// ParseKeyScript cuts lines at '\n' alone.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string> SplitBlanks(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        // Trailing blanks bring the loop here with nothing left to take; the test keeps an empty
        // word from being added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Adds the keys to line by OR, so a name given twice does no harm and "w+SHIFT" sets two bits. On
// failure the keys before the bad name stay set; ParseKeyScript then drops the whole entry.
bool ParseKeys(const std::string& text, ScriptLine& line, std::string& error) {
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        const std::string name =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        // Catches "+W", "W++D" and "W+". In the last, start equals the text's length, where substr
        // still gives an empty string.
        if (name.empty()) {
            error = "empty key name in '" + PrintableWord(text) + "'";
            return false;
        }
        bool known = false;
        if (EqualsIgnoringCase(name, kUnfocusName)) {
            line.unfocused = true;
            known = true;
        }
        for (const KeyName& k : kKeyNames) {
            if (EqualsIgnoringCase(name, k.name)) {
                line.keyMask |= headless::KeyBit(k.key);
                known = true;
            }
        }
        if (!known) {
            error = "unknown key '" + PrintableWord(name) +
                    "' (keys: W A S D UP DOWN LEFT RIGHT SHIFT E SPACE M F12 C TAB ESC UNFOCUS)";
            return false;
        }
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

} // namespace

// Replaces the earlier contents of all and ranges, so a second --dump overrides the first.
// "3,10-20" gives 3 to 3 and 10 to 20, in the order written; overlaps are kept. "all" counts only
// as the whole text, in small letters: "all,3" fails as a bad frame number.
bool ParseFrameList(const std::string& text, bool& all, std::vector<FrameRange>& ranges,
                    std::string& error) {
    all = false;
    ranges.clear();
    if (text == "all") {
        all = true;
        return true;
    }
    if (text.empty()) {
        error = "empty frame list";
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        FrameRange range;
        if (!ParseRange(item, range, error)) return false;
        ranges.push_back(range);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool ParseKeyScript(const std::string& file, const std::string& name,
                    std::vector<ScriptLine>& lines, std::string& error) {
    const std::string text(taruk_platform::WithoutByteOrderMark(file));
    lines.clear();
    size_t lineStart = 0;
    // Blank and comment lines are counted too, so the number in a message matches the line in an
    // editor. Without a final newline lineStart ends one past the text's size, which the < test
    // allows for.
    for (uint32_t number = 1; lineStart < text.size(); ++number) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> words = SplitBlanks(line);
        if (words.empty()) continue;

        const std::string where = name + ":" + std::to_string(number) + ": ";
        // Blanks inside a range or key list split it: "0 - 9 W" is four words and is refused.
        if (words.size() != 2) {
            error = where;
            error += "expected 'RANGE KEY[+KEY...]', got '";
            error += PrintableWord(line);
            error += "'";
            return false;
        }
        ScriptLine entry;
        std::string why;
        if (!ParseRange(words[0], entry.frames, why) || !ParseKeys(words[1], entry, why)) {
            error = where + why;
            return false;
        }
        lines.push_back(entry);
    }
    return true;
}

// An empty list holds no frame. ParseFrameList leaves the list empty for "all", so the caller has
// to test that flag itself.
bool FrameListed(const std::vector<FrameRange>& ranges, uint32_t frame) {
    for (const FrameRange& r : ranges) {
        if (frame >= r.first && frame <= r.last) return true;
    }
    return false;
}

namespace {

// The options without a value; false when arg is not one.
bool TakeFlag(const std::string& arg, ReplayOptions& options) {
    if (arg == "-h" || arg == "--help") {
        options.help = true;
    } else if (arg == "--version") {
        options.version = true;
    } else if (arg == "--timedemo") {
        options.timedemo = true;
    } else {
        return false;
    }
    return true;
}

// The value of the option arg, one of those that take one.
bool TakeValue(const std::string& arg, const std::string& value, ReplayOptions& options,
               std::string& error) {
    if (arg == "--frames") {
        if (!ParseNumber(value, options.frames) || options.frames == 0) {
            error =
                "--frames needs a whole number of at least 1, got '" + PrintableWord(value) + "'";
            return false;
        }
    } else if (arg == "--input") {
        options.inputPath = value;
    } else if (arg == "--dump") {
        std::string why;
        if (!ParseFrameList(value, options.dumpAll, options.dump, why)) {
            error = "--dump: " + why;
            return false;
        }
    } else if (arg == "--out") {
        if (value.empty()) {
            error = "--out needs a directory";
            return false;
        }
        options.outDir = value;
    } else {
        // Reached for --trace, the last of the five names ParseReplayArguments lets through. A new
        // option with a value needs its own branch here as well as a place in that test, or its
        // value would be stored as the trace path.
        if (value.empty()) {
            error = "--trace needs a file name or -";
            return false;
        }
        options.tracePath = value;
    }
    return true;
}

} // namespace

bool ParseReplayArguments(int argc, const char* const* argv, ReplayOptions& options,
                          std::string& error) {
    bool levelSeen = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-", an empty argument and whatever follows "--" count as the level. Since the
        // level may thus be empty, levelSeen records that one was given.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (levelSeen) {
                error = "more than one LEVEL given ('" + PrintableWord(options.level) + "' and '" +
                        PrintableWord(arg) + "')";
                return false;
            }
            options.level = arg;
            levelSeen = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Flags must match in full: "--help=1" is not taken here and ends below as an unknown
        // option. --help does not stop the loop, so a later bad argument still fails.
        if (TakeFlag(arg, options)) continue;

        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string value;
        // Splits at the first '=', so "--out=a=b" means the directory "a=b".
        const size_t equals = arg.find('=');
        bool inlineValue = false;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            // An empty value cannot serve as this sign: "--out=" must reach TakeValue as empty
            // rather than swallow the next argument.
            inlineValue = true;
        }
        const bool takesValue = arg == "--frames" || arg == "--input" || arg == "--dump" ||
                                arg == "--out" || arg == "--trace";
        if (!takesValue) {
            error = "unknown option '" + PrintableWord(argv[i]) + "'";
            // Lets the caller tell this error from the others, as the usage text gives it an exit
            // code of its own.
            options.unknownOption = true;
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, which is what makes "--trace -"
            // work; moving i past it keeps it from being read as a level or an option.
            value = argv[++i];
        }
        if (!TakeValue(arg, value, options, error)) return false;
    }
    return true;
}
