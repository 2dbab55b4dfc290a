// SPDX-License-Identifier: MIT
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
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    va_end(again);
    return out;
}

inline bool HasPortals(uint16_t version) {
    return version >= kLevelPortalVersion;
}
inline bool HasScene(uint16_t version) {
    return version >= kLevelSceneVersion;
}

inline constexpr const char* kOpNames[] = {"end",         "wait",  "move", "turn",  "caption",
                                           "hidecaption", "sound", "fade", "portal"};
inline constexpr int kOpCount = 9;

// The parameters an opcode takes by position, in order; the rest are written as key=value.
struct OpShape {
    uint8_t positional; // how many of p1, p2, p3
};
inline constexpr OpShape kOpShapes[kOpCount] = {{0}, {1}, {3}, {2}, {2}, {0}, {1}, {2}, {1}};

} // namespace level_text
