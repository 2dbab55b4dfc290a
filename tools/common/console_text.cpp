// SPDX-License-Identifier: MIT
// The tools' formatted text, and its writing where no console needs another form.
#include "common/console_text.h"

#include <cstdarg>
#include <string>

int ToolPrint(FILE* stream, const char* format, ...) {
    char small[512]; // most lines fit; a longer one is formatted again at its length
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return -1;
    const auto size = static_cast<size_t>(length);
    if (size < sizeof small) {
        ToolWrite(stream, std::string_view(small, size));
    } else {
        std::string text(size, '\0');
        va_start(args, format);
        std::vsnprintf(text.data(), size + 1, format, args);
        va_end(args);
        ToolWrite(stream, text);
    }
    return std::ferror(stream) != 0 ? -1 : length;
}

#ifndef _WIN32 // the Windows form is in console_text_win32.cpp

void ToolWrite(FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif
