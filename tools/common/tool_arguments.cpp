// SPDX-License-Identifier: MIT
// UTF-8 argv from GetCommandLineW, split by the C runtime's rules; the console's output
// code page set to UTF-8 when standard output or error is one.
#include "common/tool_arguments.h"

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

#include "platform/shared/wide_text.h"

namespace {

bool IsConsole(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR;
}

} // namespace

void UseUtf8Arguments(int& argc, char**& argv) {
    // The strings live as long as the process: argv points into them.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    const wchar_t* line = GetCommandLineW();
    std::u16string wide;
    for (const wchar_t* p = line; p != nullptr && *p != 0; ++p) wide += static_cast<char16_t>(*p);
    texts.clear();
    for (const std::u16string& arg : taruk_platform::SplitCommandLine(wide)) {
        texts.push_back(taruk_platform::Utf16ToUtf8(arg));
    }
    pointers.clear();
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(texts.size());
    argv = pointers.data();
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) SetConsoleOutputCP(CP_UTF8);
}

#else

void UseUtf8Arguments(int&, char**&) {}

#endif // _WIN32
