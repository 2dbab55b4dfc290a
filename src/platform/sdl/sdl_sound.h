// SPDX-License-Identifier: MIT
// The sound side of the SDL backend, opened and closed with the window.
#pragma once

namespace sdl_sound {
// Opens the audio device when there is one; without it every sound call is silent.
void Open();
void Close();
// The last sound call as the engine made it: "-" (none, or a stop), "once:PATH" or
// "loop:PATH", whether or not it could be played.
const char* LastSoundCall();
} // namespace sdl_sound
