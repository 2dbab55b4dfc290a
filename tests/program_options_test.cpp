// SPDX-License-Identifier: MIT
// The viewer's option parser, the same on Linux and Windows: which words are options,
// which is the level, and what a wrong value says. Also where the usage sends the user
// for the key-binding file on each system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program_options.h"

namespace {

// Runs the option parser over a table of command lines, then over one line that sets many options
// at once, and searches the usage text for the options and the key file's place. A table row is
// turned into an argv, parsed into fresh options and a fresh error buffer, and judged by its
// result: an Error row by its message, the others by level and scale. The usage test reads only
// the text constant and never calls the parser.
TEST(ProgramOptions, OnlyExactDoubleDashWordsAreOptions) {
    struct Case {
        std::vector<const char*> args;
        OptionsResult result;
        const char* level; // nullptr: none
        // 0 is expected wherever no --scale was given. A typed 0 is an Error row, so the two
        // cannot be confused.
        int32_t scale;
        // Must be set in every Error row, since the prefix check below reads it without a null
        // test.
        const char* error; // start of the message for Error
    };
    const Case cases[] = {
        {{}, OptionsResult::Run, nullptr, 0, nullptr},
        {{"map2.dat"}, OptionsResult::Run, "map2.dat", 0, nullptr},
        {{"-h"}, OptionsResult::Run, "-h", 0, nullptr}, // a single dash is a level name
        {{"--preview:/blk"}, OptionsResult::Run, "--preview:/blk", 0, nullptr},
        {{"a.dat", "b.dat"}, OptionsResult::Run, "a.dat", 0, nullptr}, // the first counts
        {{"--scale", "3", "a.dat"}, OptionsResult::Run, "a.dat", 3, nullptr},
        {{"a.dat", "--scale", "8"}, OptionsResult::Run, "a.dat", 8, nullptr},
        {{"--", "--odd.dat"}, OptionsResult::Run, "--odd.dat", 0, nullptr},
        {{"--help", "--bogus"}, OptionsResult::Error, nullptr, 0, "unknown option '--bogus'"},
        {{"--version"}, OptionsResult::Version, nullptr, 0, nullptr},
        {{"--help", "x.dat"}, OptionsResult::Help, "x.dat", 0, nullptr},
        {{"--scale=2"}, OptionsResult::Error, nullptr, 0, "unknown option '--scale=2'"},
        {{"--scale", "0"}, OptionsResult::Error, nullptr, 0, "--scale needs"},
        {{"--scale", "99999999999"}, OptionsResult::Error, nullptr, 0, "--scale needs"},
        {{"--scale"}, OptionsResult::Error, nullptr, 0, "--scale needs"},
        {{"--mouse-sensitivity", "33"}, OptionsResult::Error, nullptr, 0, "--mouse-sensitivity"},
        {{"--record", ""}, OptionsResult::Error, nullptr, 0, "--record needs a file name"},
        {{"--notify", "x.dat"}, OptionsResult::Run, "x.dat", 0, nullptr},
        {{"--notify=1"}, OptionsResult::Error, nullptr, 0, "unknown option '--notify=1'"},
        {{"--version", "--help"}, OptionsResult::Help, nullptr, 0, nullptr}, // help wins
    };
    for (const Case& c : cases) {
        // The parser gets a main-style argv, so the program name goes first; the row without
        // arguments gives a count of 1.
        std::vector<const char*> argv = {"taruk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        ProgramOptions o;
        // Zeroed so that it prints as an empty string when a run leaves no message.
        char error[128] = {};
        const OptionsResult r =
            ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), o, error, sizeof error);
        EXPECT_EQ(r, c.result) << line << error;
        if (r == OptionsResult::Error) {
            // rfind with position 0 can match only at the very start, so this is a prefix test: 0
            // on a match, npos otherwise.
            EXPECT_EQ(std::string(error).rfind(c.error, 0), 0u) << line << error;
            continue;
        }
        // Compares the characters, not the pointers, and takes two nullptr as equal, which the
        // rows without a level rely on.
        EXPECT_STREQ(o.level, c.level) << line;
        EXPECT_EQ(o.scale, c.scale) << line;
    }
    ProgramOptions o;
    const char* argv[] = {"taruk",    "--fullscreen", "--integer-scale",     "--vsync",
                          "--mouse",  "--notify",     "--mouse-sensitivity", "12",
                          "--record", "s.keys"};
    char error[128] = {};
    // The count must equal the entries of argv above. A failure ends the test here, before the
    // fields are read.
    ASSERT_EQ(ParseProgramOptions(10, argv, o, error, sizeof error), OptionsResult::Run) << error;
    EXPECT_TRUE(o.fullscreen && o.integerScale && o.vsync && o.mouse && o.notify);
    EXPECT_EQ(o.mouseSensitivity, 12);
    EXPECT_STREQ(o.recordPath, "s.keys");
    // The words 12 and s.keys belong to the options before them; if either were taken as a plain
    // word, it would show up here as the level.
    EXPECT_EQ(o.level, nullptr);
}

TEST(ProgramOptions, UsageNamesEveryOptionAndThisSystemsKeyFile) {
    const std::string usage = kProgramUsage;
    for (const char* option :
         {"--fullscreen", "--scale N", "--integer-scale", "--vsync", "--mouse",
          "--mouse-sensitivity N", "--record FILE", "--notify", "--help", "--version"}) {
        // The spaces around the name make it match as a whole: the entry for --mouse-sensitivity
        // cannot stand in for --mouse, as a '-' follows there instead of a space.
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
#ifdef _WIN32
    EXPECT_NE(usage.find("%APPDATA%\\taruk\\keys.conf"), std::string::npos) << usage;
    EXPECT_NE(usage.find("looked up in assets\\ (default assets\\map.dat;"), std::string::npos);
#else
    EXPECT_NE(usage.find("$XDG_CONFIG_HOME/taruk/keys.conf"), std::string::npos) << usage;
    EXPECT_NE(usage.find("looked up in assets/ (default assets/map.dat;"), std::string::npos);
#endif
}

} // namespace
