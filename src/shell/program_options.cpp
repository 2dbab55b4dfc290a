// SPDX-License-Identifier: MIT
// Parsing of the viewer's options. "--preview:NAME" is not an option but the level
// argument the preview link looks for, as it has always been.
#include "shell/program_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/shared/printable.h"
#include "shell/shell_state.h"

// The paths in the text are written the way each system spells them.
#ifdef _WIN32
#define TARUK_ASSETS_DIR "assets\\"
// The percent signs are literal text, so kProgramUsage must be printed as data and not passed as a
// printf format, where "%A" would be read as a conversion.
#define TARUK_KEYS_FILE "%APPDATA%\\taruk\\keys.conf"
#else
#define TARUK_ASSETS_DIR "assets/"
#define TARUK_KEYS_FILE "$XDG_CONFIG_HOME/taruk/keys.conf (see taruk(6))"
#endif

// The ranges 1..8 and 1..32 and the default 4 are typed out in this text and again in TakeValued's
// messages, so a change to the constants in program_options.h has to be repeated by hand in both
// places.
const char* const kProgramUsage =
    "usage: taruk [OPTIONS] [LEVEL]\n"
    "       taruk --preview:NAME\n"
    "Walks through LEVEL, a level file looked up in " TARUK_ASSETS_DIR " (default " TARUK_ASSETS_DIR
    "map.dat;\n"
    "the built-in level when it cannot be loaded).\n"
    "  --fullscreen           start fullscreen (Alt+Enter or F11 toggles it)\n"
    "  --scale N              a window of 320N x 240N pixels, N = 1..8 (default 1280x960,\n"
    "                         or the largest whole multiple that fits the desktop)\n"
    "  --integer-scale        keep a resized or fullscreen picture at whole multiples\n"
    "  --vsync                present frames in step with the display\n"
    "  --mouse                turn with the mouse as well as with the keys\n"
    "  --mouse-sensitivity N  how far the mouse turns, 1..32 (default 4)\n"
    "  --record FILE          write the keys pressed as a taruk-replay key script\n"
    "  --notify               show messages in the window too: those of the start in a\n"
    "                         message box, later ones in the title for 5 seconds\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "Keys can be rebound in " TARUK_KEYS_FILE ".\n";

namespace {

// As an array its sizeof is known at compile time; sizeof counts the terminator too, so the
// comparisons below use sizeof - 1, the 10 visible characters.
constexpr char kPreviewPrefix[] = "--preview:";

// A whole decimal number within low..high, nothing else in the text.
bool ParseWhole(const char* text, int32_t low, int32_t high, int32_t& value) {
    // The text is null when the option was the last argument on the command line.
    if (text == nullptr || text[0] == 0) return false;
    int64_t v = 0;
    for (const char* p = text; *p != 0; ++p) {
        // Testing v > high before each multiplication keeps v small however many digits follow:
        // with high = 8, "99" gives v = 9 and is refused at the second digit. Signs and blanks are
        // refused, leading zeros are not, so "008" reads as 8.
        if (*p < '0' || *p > '9' || v > high) return false;
        v = v * 10 + (*p - '0');
    }
    // The loop tests v only before taking a digit, so the last digit is judged here: "9" with high
    // = 8 leaves the loop with v = 9.
    if (v < low || v > high) return false;
    // Written only on success, so a refused number leaves the option's earlier value in place.
    value = static_cast<int32_t>(v);
    return true;
}

// The options that are one word and set one flag.
struct FlagOption {
    const char* name;
    bool ProgramOptions::*flag;
};
// A further one-word option needs a bool in ProgramOptions, a row here and a line in
// kProgramUsage; the parser itself does not change.
constexpr FlagOption kFlagOptions[] = {
    {"--help", &ProgramOptions::help},
    {"--version", &ProgramOptions::version},
    {"--fullscreen", &ProgramOptions::fullscreen},
    {"--integer-scale", &ProgramOptions::integerScale},
    {"--vsync", &ProgramOptions::vsync},
    {"--mouse", &ProgramOptions::mouse},
    {"--notify", &ProgramOptions::notify},
};

bool SetFlag(const char* arg, ProgramOptions& o) {
    for (const FlagOption& f : kFlagOptions) {
        // The whole word has to match, which keeps "--mouse" from claiming "--mouse-sensitivity".
        if (std::strcmp(arg, f.name) == 0) {
            o.*f.flag = true;
            return true;
        }
    }
    return false;
}

// The options that take the next argument as their value.
enum class Valued { NotOne, Taken, Refused };
// NotOne leaves error untouched, so the caller can go on to write its own message; Refused means
// the message is already written. An option given twice keeps its last value.
Valued TakeValued(const char* arg, const char* value, ProgramOptions& o, char* error,
                  size_t errorBytes) {
    if (std::strcmp(arg, "--scale") == 0) {
        if (ParseWhole(value, kMinWindowScale, kMaxWindowScale, o.scale)) return Valued::Taken;
        std::snprintf(error, errorBytes, "--scale needs a whole number 1..8");
        return Valued::Refused;
    }
    if (std::strcmp(arg, "--mouse-sensitivity") == 0) {
        if (ParseWhole(value, kMinMouseSensitivity, kMaxMouseSensitivity, o.mouseSensitivity)) {
            return Valued::Taken;
        }
        std::snprintf(error, errorBytes, "--mouse-sensitivity needs a whole number 1..32");
        return Valued::Refused;
    }
    if (std::strcmp(arg, "--record") == 0) {
        // Only a missing or empty value is refused, so in "--record --vsync" the second word
        // becomes the file name and vsync stays off.
        if (value != nullptr && value[0] != 0) {
            // The pointer into argv is kept, not a copy, so argv must outlive the options; the
            // level pointers follow the same rule.
            o.recordPath = value;
            return Valued::Taken;
        }
        std::snprintf(error, errorBytes, "--record needs a file name");
        return Valued::Refused;
    }
    return Valued::NotOne;
}

// The first argument that is not an option is the level; later ones are ignored, as
// they always were, and counted so that the user can be told.
void TakeLevelArgument(ProgramOptions& o, const char* arg) {
    // For the arguments a b c, level is a, extraLevel is b and extraLevels ends at 2.
    if (o.level == nullptr) {
        o.level = arg;
        return;
    }
    if (o.extraLevel == nullptr) o.extraLevel = arg;
    ++o.extraLevels;
}

} // namespace

// Works left to right and stops at the first mistake, with the fields set by earlier arguments
// left as they are. The fields are never reset here, so o should come in with its defaults.
OptionsResult ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& o, char* error,
                                  int32_t errorSize) {
    const size_t errorBytes = static_cast<size_t>(errorSize);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A single dash is not enough: "-x" and an empty argument both count as a level. After a
        // bare "--" everything does, even "--help".
        const bool option = !optionsEnded && std::strncmp(arg, "--", 2) == 0 &&
                            std::strncmp(arg, kPreviewPrefix, sizeof kPreviewPrefix - 1) != 0;
        if (!option) {
            TakeLevelArgument(o, arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (SetFlag(arg, o)) continue;
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        switch (TakeValued(arg, value, o, error, errorBytes)) {
        // The extra step skips the value just used, so that it is not taken for the level on the
        // next round; continue belongs to the for loop, not the switch.
        case Valued::Taken: ++i; continue;
        case Valued::Refused: return OptionsResult::Error;
        case Valued::NotOne: break;
        }
        std::snprintf(error, errorBytes, "unknown option '%s'", arg);
        return OptionsResult::Error;
    }
    // Decided only after the whole line is parsed, so a mistake anywhere yields Error even beside
    // --help, and --help wins over --version.
    if (o.help) return OptionsResult::Help;
    if (o.version) return OptionsResult::Version;
    return OptionsResult::Run;
}

bool ReportUnusedArguments(const ProgramOptions& o) {
    using taruk_platform::PrintableWord;
    const char* level = o.level != nullptr ? o.level : "";
    // Counting stops at 259 bytes, which is enough to tell a level of 258 bytes from a longer one.
    const size_t length = strnlen(level, kMaxArgumentLength + 1);
    const bool tooLong = length > static_cast<size_t>(kMaxArgumentLength);
    const bool preview = std::strncmp(level, kPreviewPrefix, sizeof kPreviewPrefix - 1) == 0;
    std::string line;
    // This case comes first because it ends the run: ignored extra arguments are then not
    // reported.
    if (tooLong && preview) {
        line = "the preview link '" + PrintableWord(level) + "' is longer than " +
               std::to_string(kMaxArgumentLength) + " bytes and cannot be used; nothing is started";
        platform::Report(line.c_str());
        return false;
    }
    if (tooLong) {
        line = "the level argument '" + PrintableWord(level) + "' is longer than " +
               std::to_string(kMaxArgumentLength) +
               " bytes and counts as none; the default level is loaded";
        platform::Report(line.c_str());
    }
    if (o.extraLevel != nullptr) {
        line = "the argument '" + PrintableWord(o.extraLevel) + "'";
        // extraLevels includes the argument already named, hence the minus one: with 3 ignored the
        // text reads "and 2 more are ignored".
        if (o.extraLevels > 1) line += " and " + std::to_string(o.extraLevels - 1) + " more";
        line += std::string(o.extraLevels > 1 ? " are" : " is") +
                " ignored: only the first argument that is not an option names the level";
        platform::Report(line.c_str());
    }
    return true;
}
