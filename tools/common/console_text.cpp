// SPDX-License-Identifier: MIT
// The tools' formatted text, and its writing where no console needs another form.
#include "common/console_text.h"

#include <cstdarg>
#include <string>

int ToolPrint(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    if (length < 0) return -1;
    ToolWrite(stream, text);
    return std::ferror(stream) != 0 ? -1 : length;
}

#ifndef _WIN32 // the Windows form is in console_text_win32.cpp

void ToolWrite(FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif
