// What the level file converters, the level source parser and printer, and the rule
// wording share: printf-style formatting into a string, which records a file version
// carries, and the scene opcodes' source names and parameter shapes. Private to
// tools/common.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "world/level_file.h"

// mingw-w64 checks plain `printf` formats against the old msvcrt rules; its C99
// printf, which the Windows build uses, has an archetype of its own.
#ifdef __MINGW_PRINTF_FORMAT
#define LEVEL_TEXT_PRINTF __MINGW_PRINTF_FORMAT
#else
#define LEVEL_TEXT_PRINTF printf
#endif

namespace level_text {

inline std::string Format(const char* fmt, ...) __attribute__((format(LEVEL_TEXT_PRINTF, 1, 2)));
inline std::string Format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

inline bool HasPortals(uint16_t version) {
    return version >= 2;
}
inline bool HasScene(uint16_t version) {
    return version >= kLevelSceneVersion;
}

// A sound event's p1 that stops the playing sound instead of naming a message slot.
inline constexpr uint32_t kStopSound = 0xFFFFFFFFu;

inline constexpr const char* kOpNames[] = {"end",         "wait",  "move", "turn",  "caption",
                                           "hidecaption", "sound", "fade", "portal"};
inline constexpr int kOpCount = 9;

// The parameters an opcode takes by position, in order; the rest are written as key=value.
struct OpShape {
    uint8_t positional; // how many of p1, p2, p3
};
inline constexpr OpShape kOpShapes[kOpCount] = {{0}, {1}, {3}, {2}, {2}, {0}, {1}, {2}, {1}};

} // namespace level_text
