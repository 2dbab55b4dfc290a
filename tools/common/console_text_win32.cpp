// SPDX-License-Identifier: MIT
// The tools' text on Windows: to a console as UTF-16 through WriteConsoleW, which shows
// every letter whatever the console's code page; anywhere else as the UTF-8 bytes.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "common/console_text.h"
#include "platform/shared/wide_text.h"

namespace {

// The console `stream` writes to, or nullptr when it goes to a file, a pipe or nowhere.
HANDLE ConsoleOf(FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
    return handle;
}

// Writes all of `text`; false, with `done` the characters that were shown, when the
// console takes no more.
bool WriteConsoleAll(HANDLE console, const std::u16string& text, size_t& done) {
    constexpr size_t kChunk = 8192; // old consoles refuse very long writes
    done = 0;
    while (done < text.size()) {
        const size_t n = std::min(kChunk, text.size() - done);
        DWORD put = 0;
        if (WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data() + done),
                          static_cast<DWORD>(n), &put, nullptr) == 0 ||
            put == 0) {
            return false;
        }
        done += put;
    }
    return true;
}

} // namespace

void ToolWrite(FILE* stream, std::string_view text) {
    const HANDLE console = ConsoleOf(stream);
    std::u16string wide;
    // Text that is not UTF-8 has no characters to show: its bytes go as they are.
    if (console == nullptr || !taruk_platform::Utf8ToUtf16(text, wide)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    size_t done = 0;
    if (WriteConsoleAll(console, wide, done)) return;
    // The console refused the rest: the C runtime writes it, and notes a failure.
    const std::string rest = taruk_platform::Utf16ToUtf8(std::u16string_view(wide).substr(done));
    std::fwrite(rest.data(), 1, rest.size(), stream);
}
