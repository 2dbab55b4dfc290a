// The sound side of the SDL backend, opened and closed with the window.
#pragma once

namespace sdl_sound {
// Opens the audio device when there is one; without it every sound call is silent.
void Open();
void Close();
} // namespace sdl_sound
