// SPDX-License-Identifier: MIT
// What a test asks of the system it runs on, in one form for both: the path of a program
// of this build, that program run with arguments (no shell between, so no quoting rules
// of one) and its exit code, an environment variable set for the length of a scope, and
// a path as the system's messages show it. Strings are UTF-8; on Windows they cross to
// the wide API.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
extern char** environ;
#endif

namespace portable_process {

#ifdef _WIN32
inline std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

inline std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
    return text;
}

// One argument as the C runtime's parser splits it back: quoted, with the backslashes
// before a quote (and before the closing one) doubled.
inline std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}
#endif

} // namespace portable_process

// A program of this build: on Windows the .exe beside the test program (the build
// directory's Unix path means nothing to Windows), on POSIX in the build directory.
inline std::string ProgramOfBuild(const char* name) {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + portable_process::Wide(name) + L".exe";
    return portable_process::Utf8(path);
#else
    return std::string(TARUK_BUILD_DIR) + "/" + name;
#endif
}

inline bool ProgramExists(const std::string& program) {
#ifdef _WIN32
    return GetFileAttributesW(portable_process::Wide(program).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    return access(program.c_str(), X_OK) == 0;
#endif
}

// Runs `program args...` in the working directory with the test's standard streams and
// returns its exit code; -1 when it could not be started or did not exit by itself.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args) {
#ifdef _WIN32
    using portable_process::Quoted;
    using portable_process::Wide;
    std::wstring line = Quoted(Wide(program));
    for (const std::string& a : args) line += L" " + Quoted(Wide(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return -1;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(info.hProcess, &code) != 0;
    CloseHandle(info.hProcess);
    return known ? static_cast<int>(code) : -1;
#else
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
#endif
}

// Sets an environment variable (UTF-8) until the end of the scope, then gives it back its
// old value or removes it again. On Windows it is the process's own environment block,
// where GetEnvironmentVariableW looks.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
        const std::wstring wide = portable_process::Wide(name_);
        const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
        if (n > 0) {
            std::wstring old(n, L'\0');
            const DWORD got = GetEnvironmentVariableW(wide.c_str(), old.data(), n);
            old.resize(got);
            had_ = true;
            old_ = portable_process::Utf8(old);
        }
        SetEnvironmentVariableW(wide.c_str(), portable_process::Wide(value).c_str());
#else
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
#endif
    }
    ~ScopedEnvironment() {
#ifdef _WIN32
        const std::wstring wide = portable_process::Wide(name_);
        SetEnvironmentVariableW(wide.c_str(),
                                had_ ? portable_process::Wide(old_).c_str() : nullptr);
#else
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
#endif
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// A path written with '/' as the tools' messages show it: with backslashes on Windows.
inline std::string ShownPath(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

// The variables that name the editor's per-user places: where it keeps its state
// (recovery and recent files) and where its settings.
#ifdef _WIN32
constexpr char kStateHomeVariable[] = "LOCALAPPDATA";
constexpr char kConfigHomeVariable[] = "APPDATA";
#else
constexpr char kStateHomeVariable[] = "XDG_STATE_HOME";
constexpr char kConfigHomeVariable[] = "XDG_CONFIG_HOME";
#endif
