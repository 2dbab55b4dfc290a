// SPDX-License-Identifier: MIT
// Command-line and key-script parsing of taruk-replay: options, the frame lists of
// --dump and the key script of --input. Errors come back as a message for the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameRange {
    uint32_t first = 0;
    uint32_t last = 0; // inclusive
};

struct ScriptLine {
    FrameRange frames;
    uint32_t keyMask = 0; // headless::KeyBit of every key listed
    bool unfocused = false;
};

struct ReplayOptions {
    uint32_t frames = 1;
    std::string inputPath; // empty: no script
    bool dumpAll = false;
    std::vector<FrameRange> dump;
    std::string outDir = ".";
    std::string tracePath; // empty: no trace; "-": standard output
    bool timedemo = false;
    std::string level; // empty: the default level
    bool help = false;
    bool version = false;
    bool unknownOption = false; // set with the error for an option that does not exist
};

// Each returns false and sets error when the text is not valid.
bool ParseReplayArguments(int argc, const char* const* argv, ReplayOptions& options,
                          std::string& error);
bool ParseFrameList(const std::string& text, bool& all, std::vector<FrameRange>& ranges,
                    std::string& error);
// The script text; `name` is used in messages ("FILE:LINE: ...").
bool ParseKeyScript(const std::string& text, const std::string& name,
                    std::vector<ScriptLine>& lines, std::string& error);

bool FrameListed(const std::vector<FrameRange>& ranges, uint32_t frame);

extern const char* const kReplayUsage;
