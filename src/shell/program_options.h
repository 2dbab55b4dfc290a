// SPDX-License-Identifier: MIT
// The viewer's command line: options are exact words that begin with "--"; any other
// argument is the level (only the first counts), "--preview:NAME" included. The
// options change the window and what is reported, never the frames.
#pragma once

#include <cstdint>

constexpr int32_t kMinWindowScale = 1;
constexpr int32_t kMaxWindowScale = 8;
constexpr int32_t kMinMouseSensitivity = 1;
constexpr int32_t kMaxMouseSensitivity = 32;
constexpr int32_t kDefaultMouseSensitivity = 4;

struct ProgramOptions {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    int32_t scale = 0; // 0: the default window size
    bool integerScale = false;
    bool vsync = false;
    bool mouse = false;
    int32_t mouseSensitivity = kDefaultMouseSensitivity;
    bool notify = false;              // messages in the window too, not only on stderr
    const char* recordPath = nullptr; // --record FILE
    const char* level = nullptr;      // the first argument that is not an option
    const char* extraLevel = nullptr; // the next one, ignored like any after it
    int32_t extraLevels = 0;          // how many were ignored
};

enum class OptionsResult { Run, Help, Version, Error };

// Parses argv[1..argc). On Error, `error` (errorSize bytes) says what was wrong.
OptionsResult ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options,
                                  char* error, int32_t errorSize);

// Tells the user, through platform::Report, about each argument the run will not use:
// arguments after the level, and a level argument too long to be taken (it counts as
// none). Returns false for a "--preview:" argument that cannot be used: the program
// must then end with exit code 2 without starting the game, the reason told.
bool ReportUnusedArguments(const ProgramOptions& options);

extern const char* const kProgramUsage;
