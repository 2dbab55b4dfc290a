// Scene sounds through SDL2_mixer: one WAV at a time on one channel, once or
// looping, a new sound halting and freeing the previous one. No audio device or a
// file that cannot be played means silence, never a message.
#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/fixed.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_quiet.h"

namespace {

constexpr int kChannel = 0;
constexpr int kChannels = 1;        // one sound at a time
constexpr int kOutputChannels = 2;  // stereo output; mono files are spread to both
constexpr int kChunkSamples = 2048; // mixing buffer: about 46 ms at 44.1 kHz
constexpr int kLoopForever = -1;

bool g_open = false;
Mix_Chunk* g_chunk = nullptr;

void HaltAndFree() {
    if (g_chunk == nullptr) return;
    Mix_HaltChannel(kChannel);
    Mix_FreeChunk(g_chunk);
    g_chunk = nullptr;
}

// A scene sound longer than this is not one: about six minutes of 44.1 kHz 16-bit
// stereo. A bound on what is read into memory for a single cue.
constexpr uint64_t kMaxSoundFileBytes = uint64_t{64} << 20;
constexpr size_t kRiffHeaderBytes = 12; // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8; // tag, size

// The decoder allocates what a chunk's header announces before it reads, so a header
// claiming gigabytes would cost gigabytes. A chunk announcing more than the file holds
// is cut to what is there, as a truncated recording plays the part that was written.
// False for a file that is not RIFF/WAVE at all.
bool FitChunksToTheFile(std::vector<uint8_t>& bytes) {
    if (bytes.size() < kRiffHeaderBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    if (fx::LoadU32(bytes.data() + 4) > bytes.size() - 8)
        fx::StoreU32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
    for (size_t at = kRiffHeaderBytes; at + kChunkHeaderBytes <= bytes.size();) {
        const uint64_t room = bytes.size() - at - kChunkHeaderBytes;
        const uint64_t length = fx::LoadU32(bytes.data() + at + 4);
        if (length > room) {
            fx::StoreU32(bytes.data() + at + 4, static_cast<uint32_t>(room));
            break;
        }
        at += kChunkHeaderBytes + static_cast<size_t>(length + (length & 1)); // even padding
    }
    return true;
}

// The whole sound file, when it is a regular file of a sensible size (a FIFO or device
// under the name is refused without blocking).
bool ReadSoundFile(const char* enginePath, std::vector<uint8_t>& bytes) {
    platform::File file;
    if (!platform::FileOpenRead(enginePath, file)) return false;
    uint64_t size = 0;
    bool ok = platform::FileSize(file, size) && size <= kMaxSoundFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = platform::FileRead(file, bytes.data(), bytes.size()) == static_cast<int64_t>(size);
    }
    platform::FileClose(file);
    return ok && FitChunksToTheFile(bytes);
}

} // namespace

namespace sdl_sound {

void Open() {
    if (g_open) return;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSamples) !=
        0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    HaltAndFree();
    if (!g_open || enginePath == nullptr) return;
    std::vector<uint8_t> bytes;
    if (!ReadSoundFile(enginePath, bytes)) return;
    // The mixer decodes the file into a chunk of its own; the bytes can go afterwards.
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (chunk == nullptr) return;
    if (Mix_PlayChannel(kChannel, chunk, loop ? kLoopForever : 0) < 0) {
        Mix_FreeChunk(chunk);
        return;
    }
    g_chunk = chunk;
}

void StopSound() {
    HaltAndFree();
}

} // namespace platform
