// SPDX-License-Identifier: MIT
// UTF-8 <-> UTF-16 for the wide calls, the data directory beside the program, and the
// system's text for an error code (FormatMessageW).
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/shared/wide_text.h"

namespace taruk_win32 {
namespace {

std::string g_dataDirectory; // UTF-8, no trailing backslash; "" for the working directory
// One value for the whole process, kept until the next NoteFileError; FileErrorText turns it into
// words.
DWORD g_lastFileError = ERROR_SUCCESS;

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Six matching characters mean index 6 is at worst the terminator, so the read stays inside the
// string. The separator test keeps out names such as "assets2\a.wav"; case does not matter.
bool StartsInAssets(const char* enginePath) {
    return _strnicmp(enginePath, "assets", 6) == 0 &&
           (enginePath[6] == '\\' || enginePath[6] == '/');
}

} // namespace

// Text that Utf8ToUtf16 refuses is read again in the system's ANSI code page; if that fails too,
// the result is empty.
std::wstring Wide(const char* utf8) {
    std::u16string wide;
    if (taruk_platform::Utf8ToUtf16(utf8, wide)) return std::wstring(wide.begin(), wide.end());
    const int n = MultiByteToWideChar(CP_ACP, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    // The length -1 makes n count the terminator: "abc" gives n = 4, and the resize below cuts the
    // string back to 3.
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, utf8, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::wstring Wide(const std::string& utf8) {
    return Wide(utf8.c_str());
}

std::string Utf8(const wchar_t* wide) {
    std::u16string text;
    for (const wchar_t* p = wide; *p != 0; ++p) text += static_cast<char16_t>(*p);
    return taruk_platform::Utf16ToUtf8(text);
}

std::string Utf8(const std::wstring& wide) {
    return Utf8(wide.c_str());
}

// With the data directory "D:\taruk", "assets\a.wav" becomes "D:\taruk\assets\a.wav"; any other
// path passes through unchanged.
std::wstring LocalPath(const char* enginePath) {
    if (!g_dataDirectory.empty() && StartsInAssets(enginePath)) {
        return Wide(g_dataDirectory + "\\" + enginePath);
    }
    return Wide(enginePath);
}

std::string LocalPathText(const char* enginePath) {
    std::string text = Utf8(LocalPath(enginePath));
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// Null and "" both bring back the working directory. Trailing separators go because LocalPath adds
// its own.
void SetDataDirectory(const char* utf8Dir) {
    g_dataDirectory = utf8Dir == nullptr ? "" : utf8Dir;
    while (!g_dataDirectory.empty() &&
           (g_dataDirectory.back() == '\\' || g_dataDirectory.back() == '/')) {
        g_dataDirectory.pop_back();
    }
}

// The pointer holds only until the next SetDataDirectory.
const char* DataDirectory() {
    return g_dataDirectory.c_str();
}

std::wstring ProgramDirectory() {
    // The path may be longer than MAX_PATH: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::wstring();
        // A truncated path returns the full buffer size, so only a smaller n is a whole path. The
        // buffer doubles from 260 and is last tried at 33280.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() > 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// An assets folder in the working directory wins over the program's. True means the data directory
// was changed, so this has to run before paths are resolved.
bool UseDataBesideProgramWhenNeeded() {
    if (IsDirectory(L"assets")) return false;
    const std::wstring dir = ProgramDirectory();
    if (dir.empty() || !IsDirectory(dir + L"\\assets")) return false;
    SetDataDirectory(Utf8(dir).c_str());
    return true;
}

std::string SystemText(uint32_t code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address through the cast pointer,
    // and LocalFree must release it. IGNORE_INSERTS leaves marks like %1 as text, since no
    // arguments are passed.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n != 0 && buffer != nullptr) text = Utf8(buffer);
    if (buffer != nullptr) LocalFree(buffer);
    // Without its line break and full stop: the text stands inside a sentence of ours.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    // A code the system has no text for still gives something to print, such as "error 12345".
    return text.empty() ? "error " + std::to_string(code) : text;
}

void NoteFileError(uint32_t code) {
    g_lastFileError = code;
}

uint32_t LastFileError() {
    return g_lastFileError;
}

} // namespace taruk_win32

namespace platform {

// The text lives in a static string, so the next call overwrites what an earlier pointer shows.
const char* FileErrorText() {
    static std::string text;
    text = taruk_win32::SystemText(taruk_win32::LastFileError());
    return text.c_str();
}

} // namespace platform

namespace win32_text {

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    // An empty list is the sign of failure; WinMain then puts in a program name itself.
    if (list == nullptr) return args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(list[i]));
    // The array and its strings are one block, freed together, so they are copied out first.
    LocalFree(list);
    return args;
}

} // namespace win32_text
