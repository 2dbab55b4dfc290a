// SPDX-License-Identifier: MIT
// Reading the key-binding file: action names, key names and the line rules.
#include "platform/shared/key_bindings.h"

#include <cstring>
#include <initializer_list>

#include "platform/shared/byte_order_mark.h"
#include "platform/shared/printable.h"

namespace {

// Messages quote the file's words, never more than a screen's worth of one.
using taruk_platform::PrintableWord;

// Indexed by the value of BindAction, so the order must follow the enum: two names swapped here
// would bind each other's keys without any error. A missing name would leave a null pointer at the
// end, which ParseLine would hand on to strlen.
constexpr const char* kActionNames[kActionCount] = {
    "forward", "back",    "strafe-left", "strafe-right", "turn-left", "turn-right", "use",
    "run",     "minimap", "screenshot",  "scene",        "skip",      "quit",
};

// Two names may share a scancode. FindKey accepts either, while KeyName returns the first in table
// order, so 40 reads back as "Return" and 41 as "Escape".
struct NamedKey {
    const char* name;
    uint16_t scancode; // USB HID usage
};

// Letters and digits are worked out from their character; these are the rest.
constexpr NamedKey kNamedKeys[] = {
    {"Return", 40},       {"Enter", 40},     {"Escape", 41},    {"Esc", 41},    {"Backspace", 42},
    {"Tab", 43},          {"Space", 44},     {"Minus", 45},     {"Equals", 46}, {"LeftBracket", 47},
    {"RightBracket", 48}, {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52},  {"Backquote", 53},
    {"Comma", 54},        {"Period", 55},    {"Slash", 56},     {"F1", 58},     {"F2", 59},
    {"F3", 60},           {"F4", 61},        {"F5", 62},        {"F6", 63},     {"F7", 64},
    {"F8", 65},           {"F9", 66},        {"F10", 67},       {"F11", 68},    {"F12", 69},
    {"Insert", 73},       {"Home", 74},      {"PageUp", 75},    {"Delete", 76}, {"End", 77},
    {"PageDown", 78},     {"Right", 79},     {"Left", 80},      {"Down", 81},   {"Up", 82},
    {"KP1", 89},          {"KP2", 90},       {"KP3", 91},       {"KP4", 92},    {"KP5", 93},
    {"KP6", 94},          {"KP7", 95},       {"KP8", 96},       {"KP9", 97},    {"KP0", 98},
    {"LCtrl", 224},       {"LShift", 225},   {"LAlt", 226},     {"RCtrl", 228}, {"RShift", 229},
    {"RAlt", 230},
};

constexpr uint16_t kLetterA = 4; // HID usages of A..Z run on from here
constexpr uint16_t kDigit1 = 30; // 1..9, then 0 at 39
constexpr uint16_t kDigit0 = 39;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The lengths are compared first, so a prefix such as "Pag" never matches "PageUp" and the loop
// stays inside both strings.
bool SameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Tries a single character as a letter or digit, then looks the whole word up in the table. Only a
// letter sets key.letter, and a failed search leaves `key` untouched, so callers pass a fresh
// BoundKey.
bool FindKey(const std::string& name, BoundKey& key) {
    if (name.size() == 1) {
        const char c = Lower(name[0]);
        if (c >= 'a' && c <= 'z') {
            // For example 'w' is 22 places after 'a', which gives 4 + 22 = 26.
            key.scancode = static_cast<uint16_t>(kLetterA + (c - 'a'));
            key.letter = c;
            return true;
        }
        if (c >= '1' && c <= '9') {
            key.scancode = static_cast<uint16_t>(kDigit1 + (c - '1'));
            return true;
        }
        // Zero needs its own case because its usage follows 9: the formula above would give 30 - 1
        // = 29, which is the usage of Z.
        if (c == '0') {
            key.scancode = kDigit0;
            return true;
        }
    }
    for (const NamedKey& k : kNamedKeys) {
        if (SameIgnoringCase(name, k.name)) {
            key.scancode = k.scancode;
            return true;
        }
    }
    return false;
}

// The result of FindKey is dropped, so `c` must be a letter or digit; another character would
// yield a BoundKey with scancode 0.
BoundKey Letter(char c) {
    BoundKey k;
    FindKey(std::string(1, c), k);
    return k;
}
BoundKey Code(uint16_t scancode) {
    BoundKey k;
    k.scancode = scancode;
    return k;
}

void Set(KeyBindings& b, BindAction a, std::initializer_list<BoundKey> keys) {
    ActionKeys& ak = b.actions[static_cast<int32_t>(a)];
    ak.count = 0;
    for (const BoundKey& k : keys) ak.keys[ak.count++] = k;
}

// Carriage returns count as blanks, so files with CRLF line ends parse the same. For an all-blank
// string `first` meets `last` and the result is empty.
std::string Trim(const std::string& s) {
    size_t first = 0;
    size_t last = s.size();
    while (first < last && (s[first] == ' ' || s[first] == '\t' || s[first] == '\r')) ++first;
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t' || s[last - 1] == '\r'))
        --last;
    return s.substr(first, last - first);
}

// Keys are separated by blanks or commas.
std::vector<std::string> SplitKeys(const std::string& s) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, which would otherwise never be pushed. Empty words are
    // dropped, so "W, Up" gives two words although a comma and a blank stand between them.
    for (char c : s + " ") {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// The binding of one line, or an error text.
bool ParseLine(const std::string& line, int32_t number, const KeyBindings& sofar,
               BindAction& action, ActionKeys& keys, std::string& error) {
    // The first '=' splits the line. A later one stays in the key words and fails there as an
    // unknown key, so the '=' key has to be written "Equals".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        error = "expected 'ACTION = KEY [KEY...]', got '" + PrintableWord(line) + "'";
        return false;
    }
    const std::string name = Trim(line.substr(0, equals));
    int32_t found = -1;
    for (int32_t a = 0; a < kActionCount; ++a) {
        if (SameIgnoringCase(name, kActionNames[a])) found = a;
    }
    if (found < 0) {
        error = "unknown action '" + PrintableWord(name) + "'";
        return false;
    }
    action = static_cast<BindAction>(found);
    // The first valid line for an action wins. The caller stores only lines that parsed, so a
    // faulty line does not stop a later correct one from binding the same action.
    const ActionKeys& earlier = sofar.actions[found];
    if (earlier.line != 0) {
        error = PrintableWord(name) + " is already bound on line " + std::to_string(earlier.line);
        return false;
    }
    const std::vector<std::string> words = SplitKeys(line.substr(equals + 1));
    if (words.empty()) {
        error = "no key given for " + PrintableWord(name);
        return false;
    }
    // This check is what keeps the loop below within the fixed array keys.keys.
    if (words.size() > static_cast<size_t>(kMaxKeysPerAction)) {
        error =
            "more than " + std::to_string(kMaxKeysPerAction) + " keys for " + PrintableWord(name);
        return false;
    }
    // Filled word by word, so after a false return it may hold only the keys before the bad one;
    // the caller uses `keys` only on success.
    keys = ActionKeys{};
    for (const std::string& w : words) {
        BoundKey k;
        if (!FindKey(w, k)) {
            error = "unknown key '" + PrintableWord(w) + "'";
            return false;
        }
        keys.keys[keys.count++] = k;
    }
    // A nonzero line marks the action as bound by the file, which is why the caller counts from 1.
    keys.line = number;
    return true;
}

} // namespace

// The codes are HID usages from the table above: 79 to 82 are Right, Left, Down and Up, 44 is
// Space, 225 and 229 the two Shifts, 69 F12, 43 Tab and 41 Escape.
KeyBindings DefaultKeyBindings() {
    KeyBindings b;
    Set(b, BindAction::Forward, {Letter('w'), Code(82)});
    Set(b, BindAction::Back, {Letter('s'), Code(81)});
    Set(b, BindAction::StrafeLeft, {Letter('a')});
    Set(b, BindAction::StrafeRight, {Letter('d')});
    Set(b, BindAction::TurnLeft, {Code(80)});
    Set(b, BindAction::TurnRight, {Code(79)});
    Set(b, BindAction::Use, {Letter('e'), Code(44)});
    Set(b, BindAction::Run, {Code(225), Code(229)});
    Set(b, BindAction::Minimap, {Letter('m')});
    Set(b, BindAction::Screenshot, {Code(69)});
    Set(b, BindAction::Scene, {Letter('c')});
    Set(b, BindAction::Skip, {Code(43)});
    Set(b, BindAction::Quit, {Code(41)});
    return b;
}

// Count and values beyond it give "?" rather than an index past the table.
const char* ActionName(BindAction action) {
    const auto i = static_cast<int32_t>(action);
    return i >= 0 && i < kActionCount ? kActionNames[i] : "?";
}

// Letters and digits are returned in one static buffer, so the next call for such a key overwrites
// the text; copy it before asking for another. Names from the table stay valid.
const char* KeyName(uint16_t scancode) {
    static char letter[2] = {};
    if (scancode >= kLetterA && scancode < kLetterA + 26) {
        letter[0] = static_cast<char>('A' + (scancode - kLetterA));
        return letter;
    }
    static constexpr const char* kDigits = "1234567890";
    if (scancode >= kDigit1 && scancode <= kDigit0) {
        // Usage 39 gives index 9, the '0' that ends the string.
        letter[0] = kDigits[scancode - kDigit1];
        return letter;
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.scancode == scancode) return k.name;
    }
    return nullptr;
}

void ParseKeyBindings(const std::string& file, KeyBindings& bindings,
                      std::vector<std::string>& errors) {
    const std::string text(taruk_platform::WithoutByteOrderMark(file));
    size_t start = 0;
    // Blank and comment lines are counted too, so the numbers match what an editor shows. A final
    // newline does not produce an extra empty line.
    for (int32_t number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; `start` then passes the size
        // and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t hash = line.find('#');
        // The comment is cut before trimming, so "use = E # open" leaves "use = E", and a line
        // with only a comment becomes empty and is skipped.
        if (hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;

        BindAction action = BindAction::Count;
        ActionKeys keys;
        std::string error;
        if (!ParseLine(line, number, bindings, action, keys, error)) {
            errors.push_back(std::to_string(number) + ": " + error);
            continue;
        }
        // The whole entry is replaced, not extended: "forward = Up" also removes the default W.
        bindings.actions[static_cast<int32_t>(action)] = keys;
    }
}

// An empty variable counts as unset. An empty result tells ReadKeyBindingsFile to keep the
// defaults without opening a file.
std::string KeyBindingsPath(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && xdgConfigHome[0] != 0) {
        return std::string(xdgConfigHome) + "/taruk/keys.conf";
    }
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.config/taruk/keys.conf";
    return std::string();
}

std::string WindowsKeyBindingsPath(const char* appData) {
    if (appData == nullptr || appData[0] == 0) return std::string();
    return std::string(appData) + "\\taruk\\keys.conf";
}
