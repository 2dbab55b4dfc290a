// SPDX-License-Identifier: MIT
// The browser backend's decisions that need no browser: when a frame is due, how key
// taps shorter than a frame are kept for the next sample, the base64url text of a
// level carried in a link, and where a dropped file goes under assets/. Compiled into
// the page and into the native unit tests alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

// The program's own frame rule: a frame runs once at least intervalMs have passed since
// the previous one began, on the wrapping 32-bit tick (a tick just past the wrap is later).
bool FrameDue(uint32_t now, uint32_t lastFrameTick, int32_t intervalMs);

// Keys as bits (headless::KeyBit). A key pressed and released between two samples
// still counts as down for the next sample, so a tap shorter than a frame is never lost.
struct KeyLatch {
    uint32_t held = 0;   // down now
    uint32_t tapped = 0; // went down since the last sample
};
void KeyPressed(KeyLatch& keys, uint32_t bits);
void KeyReleased(KeyLatch& keys, uint32_t bits);
// What a sample sees: every key held, and every key tapped since the previous sample.
uint32_t SampleKeys(const KeyLatch& keys);
// After the frame's sample: taps are spent; held keys stay.
void EndSample(KeyLatch& keys);
// The page lost the keyboard: no key is down any more (their key-ups go elsewhere).
void ReleaseAll(KeyLatch& keys);

// Base64url without padding ('-' and '_' for 62 and 63). Encode writes the text and a
// terminating zero and returns its length, or 0 when outSize is too small (n > 0).
size_t Base64UrlEncodedLength(size_t n); // without the terminator
size_t Base64UrlEncode(const uint8_t* data, size_t n, char* out, size_t outSize);
// False for a character outside the alphabet (padding included), a length that no
// byte count gives (4k+1), bits left over that are not zero, or more bytes than outSize.
bool Base64UrlDecode(const char* text, size_t n, uint8_t* out, size_t outSize, size_t& written);

// Where a dropped file goes, as a relative path with '/' ("assets/sounds/door.wav"),
// from the path the browser gives it ("door.wav", "mylevel/sounds/door.wav"):
// - inside a dropped folder, what follows a folder named assets (any letter case), or
//   else what follows the dropped folder itself;
// - a file that lands directly in assets/ by itself: a .wav goes to assets/sounds/, a
//   .bin (a texture pack) becomes assets/textures/texturepack.bin, the one the program reads;
// - anything else as it stands.
// False for a path that could escape assets/ or that the engine cannot name (an empty,
// "." or ".." component, a backslash, a control character) or that does not fit.
enum class DropKind : uint8_t { Level, Sound, TexturePack, Other };
bool DropDestination(const char* droppedPath, char* out, size_t outSize, DropKind& kind);

} // namespace web
