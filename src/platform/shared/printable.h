// SPDX-License-Identifier: MIT
// Text from outside (file names, level sources, key scripts, pack contents) as it may be
// shown in a message: bytes a terminal would act on (control bytes, line breaks, DEL,
// the C1 controls) and bytes that are not UTF-8 are written as \xHH, so quoting input can
// never move the cursor, retitle the window or fake another line. Printable UTF-8
// (accented names, Cyrillic) stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace taruk_platform::printable_detail {

inline void AppendEscaped(std::string& out, uint8_t byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

// The length of the well-formed UTF-8 sequence of a printable character at text[at], or
// 0 (an ill-formed sequence, an overlong or surrogate form, or a C1 control U+0080..9F).
inline size_t PrintableSequence(std::string_view text, size_t at) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = b(0);
    size_t length = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp <= 0x9F) return 0; // the C1 controls
    return length;
}

} // namespace taruk_platform::printable_detail

namespace taruk_platform {

inline std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        const size_t n = byte >= 0x80 ? printable_detail::PrintableSequence(text, at) : 0;
        if (n == 0) {
            printable_detail::AppendEscaped(out, byte);
            ++at;
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

// The most problems of one file a program lists before it only counts the rest.
constexpr size_t kMaxReportedProblems = 20;

// The most of one quoted word a message shows: enough to recognise it, never a screenful.
constexpr size_t kMaxQuotedBytes = 80;

// A word from the input as a message quotes it: its first kMaxQuotedBytes bytes (never
// half a UTF-8 character) shown as Printable does, and "..." when there was more.
inline std::string PrintableWord(std::string_view text, size_t maxBytes = kMaxQuotedBytes) {
    if (text.size() <= maxBytes) return Printable(text);
    size_t cut = maxBytes;
    // Back to the start of the character the cut falls in (at most three steps).
    for (size_t back = 0; back < 3 && cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80;
         ++back) {
        --cut;
    }
    return Printable(text.substr(0, cut)) + "...";
}

} // namespace taruk_platform
