// SPDX-License-Identifier: MIT
// Input text as the tools show it in messages: the program's own helper (control bytes,
// C1 controls and bytes that are not UTF-8 become \xHH), under the tools' short names.
#pragma once

#include <string>
#include <string_view>

#include "platform/shared/printable.h"

using taruk_platform::Printable;
using taruk_platform::PrintableWord;

// A message line shown escaped, each part of it between double quotes (the words a
// diagnostic quotes from its input) cut as PrintableWord cuts a word. A quote left
// open runs to the end of the line.
inline std::string PrintableQuoting(std::string_view line) {
    std::string out;
    for (size_t at = 0; at < line.size();) {
        const size_t open = line.find('"', at);
        if (open == std::string_view::npos) {
            out += Printable(line.substr(at));
            break;
        }
        out += Printable(line.substr(at, open + 1 - at));
        const size_t close = line.find('"', open + 1);
        const size_t end = close == std::string_view::npos ? line.size() : close;
        out += PrintableWord(line.substr(open + 1, end - open - 1));
        if (close == std::string_view::npos) break;
        out += '"';
        at = close + 1;
    }
    return out;
}
