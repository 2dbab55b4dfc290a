// Scene sounds through SDL2_mixer: one WAV at a time on one channel, once or
// looping, a new sound halting and freeing the previous one. No audio device or a
// file that cannot be played means silence and one line on standard error: once for
// the device, once for each sound name.
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_paths.h"
#include "platform/sdl/sdl_quiet.h"

namespace {

constexpr int kChannel = 0;
constexpr int kChannels = 1;        // one sound at a time
constexpr int kOutputChannels = 2;  // stereo output; mono files are spread to both
constexpr int kChunkSamples = 2048; // mixing buffer: about 46 ms at 44.1 kHz
constexpr int kLoopForever = -1;
constexpr size_t kLocalPathBytes = 4096;

bool g_open = false;
Mix_Chunk* g_chunk = nullptr;
char g_lastCall[sizeof("loop:") + 128] = "-"; // as the engine asked, played or not
std::vector<std::string> g_reportedSounds;    // names already told about, to tell each once

void ReportSoundOnce(const char* enginePath, const char* why) {
    for (const std::string& name : g_reportedSounds) {
        if (name == enginePath) return;
    }
    g_reportedSounds.emplace_back(enginePath);
    std::string local = enginePath;
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    char line[512];
    std::snprintf(line, sizeof line, "cannot play sound %s: %s", local.c_str(), why);
    platform::Report(line);
}

void HaltAndFree() {
    if (g_chunk == nullptr) return;
    Mix_HaltChannel(kChannel);
    Mix_FreeChunk(g_chunk);
    g_chunk = nullptr;
}

// The plain form of the engine's path, used while the case-insensitive lookup
// cannot give one: every '\' becomes '/'. False when it does not fit.
bool PlainTranslation(const char* enginePath, char* out, size_t outSize) {
    size_t i = 0;
    for (; enginePath[i] != 0; ++i) {
        if (i + 1 >= outSize) return false;
        out[i] = enginePath[i] == '\\' ? '/' : enginePath[i];
    }
    out[i] = 0;
    return true;
}

} // namespace

namespace sdl_sound {

const char* LastSoundCall() {
    return g_lastCall;
}

void Open() {
    if (g_open) return;
    bool opened = false;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            opened = Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, kOutputChannels,
                                   kChunkSamples) == 0;
            if (!opened) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!opened) {
        char line[256];
        std::snprintf(line, sizeof line, "no audio device (%s); scenes play without sound",
                      SDL_GetError());
        platform::Report(line);
        return;
    }
    Mix_AllocateChannels(kChannels);
    g_open = true;
}

void Close() {
    if (!g_open) return;
    HaltAndFree();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

} // namespace sdl_sound

namespace platform {

void PlaySoundFile(const char* enginePath, bool loop) {
    std::snprintf(g_lastCall, sizeof g_lastCall, "%s:%s", loop ? "loop" : "once",
                  enginePath != nullptr ? enginePath : "");
    HaltAndFree();
    if (!g_open || enginePath == nullptr) return;
    char local[kLocalPathBytes];
    if (!taruk_posix::ResolveEnginePath(enginePath, local, sizeof local) &&
        !PlainTranslation(enginePath, local, sizeof local)) {
        ReportSoundOnce(enginePath, "the path is too long");
        return;
    }
    // The system's words for a file that is not there or not readable; the mixer's
    // for one it cannot decode.
    if (access(local, R_OK) != 0) {
        ReportSoundOnce(enginePath, std::strerror(errno));
        return;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(local);
    if (chunk == nullptr) {
        ReportSoundOnce(enginePath, Mix_GetError());
        return;
    }
    if (Mix_PlayChannel(kChannel, chunk, loop ? kLoopForever : 0) < 0) {
        ReportSoundOnce(enginePath, Mix_GetError());
        Mix_FreeChunk(chunk);
        return;
    }
    g_chunk = chunk;
}

void StopSound() {
    std::snprintf(g_lastCall, sizeof g_lastCall, "-");
    HaltAndFree();
}

} // namespace platform
