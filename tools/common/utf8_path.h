// SPDX-License-Identifier: MIT
// std::filesystem paths from and to the tools' UTF-8 strings. On Windows a path made from
// a narrow string is read in the ANSI code page, which has no letters for most names;
// through char8_t the name is taken as UTF-8 everywhere (on Linux the bytes as they are).
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The same with forward slashes, the way the tools' messages show a path they compose.
inline std::string GenericUtf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}
