// SPDX-License-Identifier: MIT
// The sound side of the win32 backend, as the recording's closing line reports it.
#pragma once

namespace win32_sound {
// The last sound call as the engine made it: "-" (none, or a stop), "once:PATH" or
// "loop:PATH", whether or not it could be played.
const char* LastSoundCall();
} // namespace win32_sound
