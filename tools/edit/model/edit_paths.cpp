// SPDX-License-Identifier: MIT
// The model's questions to the system, answered through std::filesystem and the
// environment. Paths are UTF-8 strings and become filesystem paths through char8_t, so
// that on Windows a name is never read in the ANSI code page.
#include "edit_paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/utf8_path.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// A variable of the process's environment in UTF-8, read through the wide API: the C
// runtime's copy is in the ANSI code page, which loses the letters of most user names.
std::string Environment(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return std::string();
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    if (got == 0 || got >= n) return std::string();
    value.resize(got);
    return Utf8FromPath(fs::path(value));
}
#endif

} // namespace

bool PathExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(PathFromUtf8(path), ec);
}

int64_t FileWriteTime(const std::string& path) {
#ifdef _WIN32
    // The C runtime's stat, under std::filesystem here, keeps whole seconds: a level file
    // and the source saved after it in the same second would seem as old as each other.
    // The system keeps 100 ns steps since 1601; counted from 1970 they fit in nanoseconds.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() ||
        !GetFileAttributesExW(PathFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) {
        return kNoFileTime;
    }
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
    const uint64_t ticks =
        (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    return (static_cast<int64_t>(ticks) - kTicksFrom1601To1970) * 100;
#else
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(PathFromUtf8(path), ec);
    if (ec) return kNoFileTime;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
#endif
}

std::string FileTimeText(const std::string& path) {
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(PathFromUtf8(path), ec);
    if (ec) return "(no such file)";
    // The file clock's epoch is the library's own: carried over by the distance to now.
    const auto system = std::chrono::system_clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            t - fs::file_time_type::clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr) return "(unknown time)";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(PathFromUtf8(path), ec);
    if (ec) return path;
    const std::u8string text = absolute.lexically_normal().generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string LevelFolderOf(const std::string& levelPath) {
    fs::path folder = PathFromUtf8(levelPath).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (fs::equivalent(folder, "assets", ec)) return "assets";
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) return Utf8FromPath(folder);
    absolute = absolute.lexically_normal();
    // "levels/." is "levels/" once normal: without the separator, so that the names
    // made from it have one.
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return GenericUtf8FromPath(absolute);
}

std::string LevelSetRoot(const std::string& folder) {
    fs::path absolute = PathFromUtf8(AbsolutePath(folder));
    if (!absolute.has_filename()) absolute = absolute.parent_path(); // "levels/assets/"
    std::string name = Utf8FromPath(absolute.filename());
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name != "assets") return std::string();
    // In the system's own separators: it becomes a process's working directory.
    fs::path root = absolute.parent_path();
    return Utf8FromPath(root.make_preferred());
}

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(PathFromUtf8(path), ec);
}

bool MakeDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(PathFromUtf8(path), ec);
    return fs::is_directory(PathFromUtf8(path), ec);
}

std::string StateDirectory() {
#ifdef _WIN32
    return Environment(L"LOCALAPPDATA");
#else
    // The base directory rules: a relative XDG_STATE_HOME is to be ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return std::string();
    return std::string(home) + "/.local/state";
#endif
}

std::string EditorStateDirectory() {
    const std::string state = StateDirectory();
    return state.empty() ? state : state + "/taruk";
}

std::string EditorConfigDirectory() {
#ifdef _WIN32
    const std::string app = Environment(L"APPDATA");
    return app.empty() ? app : app + "/taruk";
#else
    // The same rule as for the state: a relative XDG_CONFIG_HOME is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/taruk";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return std::string();
    return std::string(home) + "/.config/taruk";
#endif
}
