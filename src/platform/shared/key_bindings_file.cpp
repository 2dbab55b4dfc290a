// SPDX-License-Identifier: MIT
// Reading the user's key-binding file through the platform's file layer, and telling
// each line it leaves out.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/key_bindings.h"
#include "platform/shared/printable.h"

namespace {

constexpr uint64_t kMaxKeyBindingsBytes = uint64_t{1} << 20; // far more than every key twice

} // namespace

KeyBindings ReadKeyBindingsFile(const std::string& path) {
    KeyBindings bindings = DefaultKeyBindings();
    if (path.empty()) return bindings;
    // Read like every file the program takes in: a regular file only (a FIFO under the
    // name never blocks the start), of a size a list of bindings can have.
    platform::File file;
    if (!platform::FileOpenRead(path.c_str(), file)) return bindings; // no file: the usual keys
    uint64_t size = 0;
    std::string text;
    if (platform::FileSize(file, size) && size <= kMaxKeyBindingsBytes) {
        text.resize(static_cast<size_t>(size));
        const int64_t got = platform::FileRead(file, text.data(), text.size());
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    } else {
        platform::Report((taruk_platform::Printable(path) +
                          ": larger than a key-binding file can be; the usual keys are used")
                             .c_str());
    }
    platform::FileClose(file);
    std::vector<std::string> errors;
    ParseKeyBindings(text, bindings, errors);
    // The first few problems say what is wrong; a file of nothing but bad lines must not
    // bury the terminal (or delay the window) under one message per line.
    const size_t shown = std::min(errors.size(), taruk_platform::kMaxReportedProblems);
    for (size_t i = 0; i < shown; ++i) {
        std::string line = path;
        line += ":";
        line += errors[i];
        line += "; the line is ignored";
        platform::Report(taruk_platform::Printable(line).c_str());
    }
    if (errors.size() > shown) {
        const std::string line = taruk_platform::Printable(path) + ": ... and " +
                                 std::to_string(errors.size() - shown) +
                                 " more bad lines, ignored as well";
        platform::Report(line.c_str());
    }
    return bindings;
}
