// SPDX-License-Identifier: MIT
// The tools' text to standard output and standard error. It is UTF-8; a Windows console
// would show those bytes as letters of its own code page, so there the text goes to the
// console as UTF-16 (WriteConsoleW). Redirected to a file or a pipe, and on every other
// system, the UTF-8 bytes go out as they are.
#pragma once

#include <cstdio>
#include <string_view>

// mingw-w64 checks plain `printf` formats against the old msvcrt rules; its C99 printf,
// which the Windows build uses, has an archetype of its own.
#ifdef __MINGW_PRINTF_FORMAT
#define TOOL_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define TOOL_PRINTF_FORMAT printf
#endif

// Writes `text` to `stream` (stdout or stderr, or a file). What the stream had buffered
// goes first, so the order of everything written stays as it was written.
void ToolWrite(FILE* stream, std::string_view text);

// std::fprintf through ToolWrite: the number of bytes formatted, or -1 when the stream
// reported a failure.
int ToolPrint(FILE* stream, const char* format, ...)
    __attribute__((format(TOOL_PRINTF_FORMAT, 2, 3)));
