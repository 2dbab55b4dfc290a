// Scene sounds on winmm's PlaySoundA: a WAV file by the engine's path (a Windows path
// already), played asynchronously, once or looping; a new sound replaces the one
// playing. A missing or unplayable file gives silence, never the system's default sound.
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/win32_sound.h"

namespace {
char g_lastCall[sizeof("loop:") + platform::kSoundPathBytes] = "-"; // played or not
} // namespace

namespace win32_sound {
const char* LastSoundCall() {
    return g_lastCall;
}
} // namespace win32_sound

namespace platform {

void PlaySoundFile(const char* enginePath, bool loop) {
    // As the other backends note it: the call as asked, whether it plays or not.
    std::snprintf(g_lastCall, sizeof g_lastCall, "%s:%s", loop ? "loop" : "once",
                  enginePath != nullptr ? enginePath : "");
    if (enginePath == nullptr) {
        PlaySoundA(nullptr, nullptr, 0);
        return;
    }
    const DWORD flags = SND_FILENAME | SND_NODEFAULT | SND_ASYNC | (loop ? SND_LOOP : 0);
    PlaySoundA(enginePath, nullptr, flags);
}

void StopSound() {
    std::snprintf(g_lastCall, sizeof g_lastCall, "-");
    PlaySoundA(nullptr, nullptr, 0);
}

} // namespace platform
