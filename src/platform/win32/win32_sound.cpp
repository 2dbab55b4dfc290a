// Scene sounds on winmm's PlaySoundW: a WAV file by the engine's path (a Windows path
// already, in UTF-8, found beside the program as every assets\ file is), played
// asynchronously, once or looping; a new sound replaces the one playing. A missing or
// unplayable file gives silence, never the system's default sound.
#include <windows.h>

#include <mmsystem.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_text.h"

namespace platform {

void PlaySoundFile(const char* enginePath, bool loop) {
    if (enginePath == nullptr) {
        PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    const DWORD flags = SND_FILENAME | SND_NODEFAULT | SND_ASYNC | (loop ? SND_LOOP : 0);
    const std::wstring path = taruk_win32::LocalPath(enginePath);
    PlaySoundW(path.c_str(), nullptr, flags);
}

void StopSound() {
    PlaySoundW(nullptr, nullptr, 0);
}

} // namespace platform
