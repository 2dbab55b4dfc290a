// SPDX-License-Identifier: MIT
// Every program run the way a user types it: --help, --version, an unknown option and
// a level that cannot be loaded, with the exit code and the first line of the output
// each gives. (The viewer's option parser itself: program_options_test.cpp.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/version.h"

namespace {

namespace fs = std::filesystem;

// Runs the built programs through the shell and compares the exit code and the start of each
// stream's first line with a table. RunIn sends both streams to files in a scratch directory, and
// FirstLine reads them back into an Outcome. The runs share those two files and overwrite them, so
// they must go one after another. The directory has to exist before the first run and is removed
// after the last.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A file that is missing or empty gives an empty string, the same as an empty first line, because
// a failed getline leaves the string as it was.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs in a scratch directory without assets/, without a display.
Outcome RunIn(const fs::path& dir, const std::string& commandLine) {
    // The command line stays unquoted so that the shell splits it into words. TARUK_BUILD_DIR has
    // to be an absolute path, since the cd comes first. env changes the variables for this one
    // program and leaves the test's own environment alone.
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " +
                                TARUK_BUILD_DIR "/" + commandLine + " >out.txt 2>err.txt";
    // Returns only when the program has ended, so both files are complete when read. The value is
    // a wait status, not the exit code, and must be decoded first.
    const int status = std::system(command.c_str());
    Outcome o;
    // The exit status has a meaning only after a normal exit; otherwise the code is -1, which no
    // row expects.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = FirstLine(dir / "out.txt");
    o.err = FirstLine(dir / "err.txt");
    return o;
}

TEST(CommandLines, EveryProgramAnswersHelpVersionAndUnknownOptions) {
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("taruk-cmdline-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string version = TarukVersion();
    // Shared by the viewer and replay rows. The path is relative to the scratch directory, where
    // the file does not exist.
    const std::string missing =
        "cannot load level 'nosuch.dat' (assets/nosuch.dat): No such file or directory; "
        "showing the built-in level";
    // With .dat added this makes 304 bytes, past the 258 named in the expected message, which
    // quotes only the first 80.
    const std::string longName(300, 'x');
    struct Case {
        std::string commandLine;
        // In these rows 2 goes with a refused option or option value, 1 with a run that fails
        // later.
        int code;
        std::string out; // first line of standard output ("" for none)
        std::string err; // first line of standard error
        bool needsWindowProgram = false;
        // The editor rows set both flags, so they run only when both macros are defined.
        bool needsEditor = false;
    };
    const Case cases[] = {
        {"taruk --help", 0, "usage: taruk [OPTIONS] [LEVEL]", "", true},
        {"taruk --version", 0, "taruk " + version, "", true},
        {"taruk --bogus", 2, "", "taruk: unknown option '--bogus'", true},
        {"taruk --scale 9", 2, "", "taruk: --scale needs a whole number 1..8", true},
        {"taruk --record", 2, "", "taruk: --record needs a file name", true},
        // The level is reported, then the window is found missing.
        {"taruk nosuch.dat", 1, "", "taruk: " + missing, true},
        // Arguments the viewer does not use are told, a preview link it cannot use refused.
        {"taruk --preview:" + longName, 2, "",
         "taruk: the preview link '--preview:xxxxxxxxxxxxxxxxxxxx", true},
        {"taruk " + longName + ".dat", 1, "",
         "taruk: the level argument '" + longName.substr(0, 80) +
             "...' is longer than 258 bytes "
             "and counts as none; the default level is loaded",
         true},
        {"taruk map.dat other.dat", 1, "",
         "taruk: the argument 'other.dat' is ignored: only the first argument", true},
        {"taruk-replay --help", 0,
         "usage: taruk-replay [--frames N] [--input FILE] [--dump LIST] "
         "[--out DIR]",
         ""},
        {"taruk-replay --version", 0, "taruk-replay " + version, ""},
        {"taruk-replay --bogus", 2, "", "taruk-replay: unknown option '--bogus'"},
        {"taruk-replay nosuch.dat", 0, "", "taruk: " + missing},
        {"taruk-level --help", 0,
         "usage: taruk-level build SOURCE -o FILE.dat [--strict] [--no-check]", ""},
        {"taruk-level --version", 0, "taruk-level " + version, ""},
        {"taruk-level --bogus", 2, "", "taruk-level: unknown option '--bogus'"},
        {"taruk-level check --fast x.dat", 2, "", "taruk-level: unknown option '--fast'"},
        {"taruk-level build x.txt", 1, "",
         "taruk-level: build needs -o FILE.dat, the level file to write"},
        {"taruk-level make x.txt", 1, "",
         "taruk-level: unknown command 'make'; the commands are build, dump, check and graph"},
        {"taruk-level check nosuch.dat", 1, "file: cannot be opened: No such file or directory",
         ""},
        {"taruk-pack --help", 0, "usage: taruk-pack VERB [ARGUMENTS]", ""},
        {"taruk-pack --version", 0, "taruk-pack " + version, ""},
        {"taruk-pack --bogus", 2, "", "taruk-pack: unknown option '--bogus'"},
        {"taruk-pack build --bogus", 2, "", "taruk-pack build: unknown option '--bogus'"},
        {"taruk-preview --help", 0, "usage: taruk-preview [LEVEL] [options]", ""},
        {"taruk-preview --version", 0, "taruk-preview " + version, ""},
        {"taruk-preview --bogus", 2, "", "taruk-preview: unknown option '--bogus'"},
        {"taruk-preview nosuch.dat", 1, "", "taruk-preview: level nosuch.dat cannot be opened"},
        {"taruk-edit --help", 0, "usage: taruk-edit [LEVEL]", "", true, true},
        {"taruk-edit --version", 0, "taruk-edit " + version, "", true, true},
        {"taruk-edit --bogus", 2, "", "taruk-edit: unknown option '--bogus'", true, true},
    };
    for (const Case& c : cases) {
#ifndef TARUK_HAVE_PROGRAM
        // Rows are skipped while running, so the whole table is compiled in every configuration.
        if (c.needsWindowProgram) continue;
#endif
#ifndef TARUK_HAVE_EDITOR
        if (c.needsEditor) continue;
#endif
        const Outcome o = RunIn(dir, c.commandLine);
        EXPECT_EQ(o.code, c.code) << c.commandLine << "\n" << o.err;
        // Only as many characters as the row gives are compared, so a longer line passes and a
        // shorter one fails without an exception. An empty expectation matches any line; for
        // standard output the check on code 2 below is stricter.
        EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << c.commandLine;
        EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << c.commandLine;
        if (c.code == 2) {
            // The usage follows the message on standard error, nothing on standard output.
            EXPECT_TRUE(o.out.empty()) << c.commandLine;
        }
    }
    // Reached even after mismatches, because the EXPECT checks record a failure and carry on.
    fs::remove_all(dir);
}

} // namespace
