// SPDX-License-Identifier: MIT
// Scene sounds on winmm's PlaySoundW: a WAV file by the engine's path (a Windows path
// already, in UTF-8, found beside the program as every assets\ file is), played
// asynchronously, once or looping; a new sound replaces the one playing. A missing or
// unplayable file gives silence, never the system's default sound.
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_text.h"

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
        PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    const DWORD flags = SND_FILENAME | SND_NODEFAULT | SND_ASYNC | (loop ? SND_LOOP : 0);
    const std::wstring path = taruk_win32::LocalPath(enginePath);
    PlaySoundW(path.c_str(), nullptr, flags);
}

void StopSound() {
    std::snprintf(g_lastCall, sizeof g_lastCall, "-");
    PlaySoundW(nullptr, nullptr, 0);
}

} // namespace platform
