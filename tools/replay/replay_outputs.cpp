// SPDX-License-Identifier: MIT
// The outputs of a replay against its inputs: the level is found where the engine will
// look for it (under assets/, in the installed data directory when the working
// directory has none), and a dumped frame counts only when the run will write it.
#include "replay/replay_outputs.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "common/file_io.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "world/level_loader.h"
#ifndef _WIN32
#include "platform/posix/posix_paths.h"
#endif

namespace {

constexpr char kTexturePackPath[] = "assets\\textures\\texturepack.bin";

// The file an engine path opens. On Windows the engine's path is the file's own.
std::string LocalPath(const char* enginePath) {
#ifdef _WIN32
    return enginePath;
#else
    char local[PATH_MAX];
    if (!taruk_posix::ResolveEnginePath(enginePath, local, sizeof local)) return std::string();
    return local;
#endif
}

// The level the run loads: the argument as the program takes it (too long counts as
// none), resolved as the loader resolves it.
std::string LevelPath(const ReplayOptions& options) {
    char argument[kCommandArgumentBytes];
    TakeFirstArgument(options.level.empty() ? nullptr : options.level.c_str(), argument);
    char path[kResolvedPathBytes];
    uint32_t length = 0;
    if (!ResolveLevelPath(argument, path, length)) return std::string();
    return LocalPath(path);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char last = dir.back();
    return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

// The frame number of a dump's file name ("frame-000012.bmp"), if it is one.
bool DumpFrameNumber(const std::string& name, uint32_t& frame) {
    unsigned number = 0;
    int used = 0;
    if (std::sscanf(name.c_str(), "frame-%u.bmp%n", &number, &used) != 1 ||
        static_cast<size_t>(used) != name.size()) {
        return false;
    }
    char expected[32];
    std::snprintf(expected, sizeof expected, "frame-%06u.bmp", number);
    frame = number;
    return name == expected;
}

// A dumped frame that would replace `input`: one that lies in the output folder under a
// frame's name the run writes.
bool DumpReplaces(const ReplayOptions& options, const std::string& input, std::string& error) {
    const size_t slash = input.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    uint32_t frame = 0;
    if (!DumpFrameNumber(name, frame) || frame >= options.frames) return false;
    if (!options.dumpAll && !FrameListed(options.dump, frame)) return false;
    return !OutputSparesInputs(JoinPath(options.outDir, name), {input}, error);
}

} // namespace

bool ReplayOutputsSpareInputs(const ReplayOptions& options, std::string& error) {
#ifndef _WIN32
    taruk_posix::UseInstalledDataWhenNeeded(); // where the engine will look for assets/
#endif
    const std::vector<std::string> inputs = {options.inputPath, LevelPath(options),
                                             LocalPath(kTexturePackPath)};
    if (!options.tracePath.empty() && options.tracePath != "-" &&
        !OutputSparesInputs(options.tracePath, inputs, error)) {
        return false;
    }
    if (!options.dumpAll && options.dump.empty()) return true;
    if (!OutputSparesInputs(options.outDir, inputs, error)) return false;
    for (const std::string& input : inputs) {
        if (!input.empty() && DumpReplaces(options, input, error)) return false;
    }
    return true;
}
