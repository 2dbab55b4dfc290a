// SPDX-License-Identifier: MIT
// The UTF-8 byte-order mark that some editors put at the start of every text file they
// save. It is no part of the text: every reader of the program and the tools skips it.
#pragma once

#include <string_view>

namespace taruk_platform {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text after a leading byte-order mark, or all of it when it has none.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    return text;
}

} // namespace taruk_platform
