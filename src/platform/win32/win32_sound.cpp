// Scene sounds on winmm's PlaySoundA: a WAV file by the engine's path (a Windows path
// already), played asynchronously, once or looping; a new sound replaces the one
// playing. A missing or unplayable file gives silence, never the system's default sound.
#include <windows.h>

#include <mmsystem.h>

#include "platform/platform.h"

namespace platform {

void PlaySoundFile(const char* enginePath, bool loop) {
    if (enginePath == nullptr) {
        PlaySoundA(nullptr, nullptr, 0);
        return;
    }
    const DWORD flags = SND_FILENAME | SND_NODEFAULT | SND_ASYNC | (loop ? SND_LOOP : 0);
    PlaySoundA(enginePath, nullptr, flags);
}

void StopSound() {
    PlaySoundA(nullptr, nullptr, 0);
}

} // namespace platform
