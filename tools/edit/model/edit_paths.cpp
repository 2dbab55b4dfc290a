// SPDX-License-Identifier: MIT
// The model's questions to the system, answered through std::filesystem and getenv. The
// paths are UTF-8, and reach std::filesystem as such (PathFromUtf8): a narrow path on
// Windows would be read in the ANSI code page, and a folder named in other letters lost.
#include "edit_paths.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/utf8_path.h"

namespace fs = std::filesystem;

bool PathExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(PathFromUtf8(path), ec);
}

int64_t FileWriteTime(const std::string& path) {
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(PathFromUtf8(path), ec);
    if (ec) return kNoFileTime;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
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
    const char* local = std::getenv("LOCALAPPDATA");
    return local != nullptr ? std::string(local) : std::string();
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
    const char* app = std::getenv("APPDATA");
    return app != nullptr && app[0] != 0 ? std::string(app) + "/taruk" : std::string();
#else
    // The same rule as for the state: a relative XDG_CONFIG_HOME is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/taruk";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return std::string();
    return std::string(home) + "/.config/taruk";
#endif
}
