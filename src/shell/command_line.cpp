// SPDX-License-Identifier: MIT
// The first command-line argument: the byte-by-byte parser of a raw command line
// (for platforms that hand a program one string) and the argv rule used on Linux.
#include <cstring>

#include "shell/shell.h"
#include "shell/shell_state.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr char kTab = '\t';

} // namespace

void ParseCommandLine(const char* commandLine, char* out) {
    out[0] = 0;
    if (commandLine == nullptr) return;
    const char* p = commandLine;

    // The program name: a quoted name ends at the closing quote; an unquoted one
    // at the first blank only, so a tab right after it leaves no argument.
    if (*p == kQuote) {
        ++p;
        while (*p != 0 && *p != kQuote) ++p;
    } else {
        while (*p != 0 && *p != kBlank) ++p;
    }
    if (*p == 0) return;
    ++p;

    while (*p == kBlank || *p == kTab) ++p;
    const bool quoted = (*p == kQuote);
    if (quoted) ++p;

    int32_t length = 0;
    for (;; ++p) {
        const char c = *p;
        if (c == 0 || c == kQuote) break;
        if (!quoted && (c == kBlank || c == kTab)) break;
        if (length == kMaxArgumentLength) {
            // A longer argument counts as none at all, never as a truncated name.
            out[0] = 0;
            return;
        }
        out[length++] = c;
    }
    out[length] = 0;
}

void TakeFirstArgument(const char* argv1, char* out) {
    out[0] = 0;
    if (argv1 == nullptr) return;
    const size_t length = strnlen(argv1, kMaxArgumentLength + 1);
    if (length > static_cast<size_t>(kMaxArgumentLength)) return;
    std::memcpy(out, argv1, length + 1);
}
