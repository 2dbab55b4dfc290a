// SPDX-License-Identifier: MIT
// Scene sounds through SDL2_mixer: one WAV at a time on one channel, once or
// looping, a new sound halting and freeing the previous one. No audio device or a
// file that cannot be played means silence and one line on standard error: once for
// the device, once for each sound name.
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_quiet.h"
#include "platform/shared/printable.h"

namespace {

constexpr int kChannel = 0;
constexpr int kChannels = 1;        // one sound at a time
constexpr int kOutputChannels = 2;  // stereo output; mono files are spread to both
constexpr int kChunkSamples = 2048; // mixing buffer: about 46 ms at 44.1 kHz
constexpr int kLoopForever = -1;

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
    // The name comes from a level file: shown escaped.
    std::snprintf(line, sizeof line, "cannot play sound %s: %s",
                  taruk_platform::Printable(local).c_str(), why);
    platform::Report(line);
}

void HaltAndFree() {
    if (g_chunk == nullptr) return;
    Mix_HaltChannel(kChannel);
    Mix_FreeChunk(g_chunk);
    g_chunk = nullptr;
}

// A scene sound longer than this is not one: about six minutes of 44.1 kHz 16-bit
// stereo. A bound on what is read into memory for a single cue.
constexpr uint64_t kMaxSoundFileBytes = uint64_t{64} << 20; // "64 MB" below
constexpr size_t kRiffHeaderBytes = 12;                     // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8;                     // tag, size

// The decoder allocates what a chunk's header announces before it reads, so a header
// claiming gigabytes would cost gigabytes. In a RIFF/WAVE file, a chunk announcing more
// than the file holds is cut to what is there, as a truncated recording plays the part
// that was written. Other formats the mixer reads are left as they are.
void FitChunksToTheFile(std::vector<uint8_t>& bytes) {
    if (bytes.size() < kRiffHeaderBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return;
    }
    if (fx::LoadU32(bytes.data() + 4) > bytes.size() - 8) {
        fx::StoreU32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
    }
    for (size_t at = kRiffHeaderBytes; at + kChunkHeaderBytes <= bytes.size();) {
        const uint64_t room = bytes.size() - at - kChunkHeaderBytes;
        const uint64_t length = fx::LoadU32(bytes.data() + at + 4);
        if (length > room) {
            fx::StoreU32(bytes.data() + at + 4, static_cast<uint32_t>(room));
            break;
        }
        at += kChunkHeaderBytes + static_cast<size_t>(length + (length & 1)); // even padding
    }
}

// The whole sound file, when it is a regular file of a sensible size (a FIFO or device
// under the name is refused without blocking). Null, or why not.
const char* ReadSoundFile(const char* enginePath, std::vector<uint8_t>& bytes) {
    platform::File file;
    if (!platform::FileOpenRead(enginePath, file)) {
        return errno == EINVAL ? "not a regular file" : std::strerror(errno);
    }
    uint64_t size = 0;
    const char* why = nullptr;
    if (!platform::FileSize(file, size)) {
        why = std::strerror(errno);
    } else if (size > kMaxSoundFileBytes) {
        why = "larger than the 64 MB a scene sound may have";
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (platform::FileRead(file, bytes.data(), bytes.size()) != static_cast<int64_t>(size)) {
            why = "cannot be read";
        }
    }
    platform::FileClose(file);
    if (why == nullptr) FitChunksToTheFile(bytes);
    return why;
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
    std::vector<uint8_t> bytes;
    if (const char* why = ReadSoundFile(enginePath, bytes)) {
        ReportSoundOnce(enginePath, why);
        return;
    }
    // The mixer decodes the file into a chunk of its own; the bytes can go afterwards.
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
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
