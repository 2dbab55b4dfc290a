// SPDX-License-Identifier: MIT
// UTF-8 <-> UTF-16 and the splitting of a Windows command line, in plain C++ so that
// both builds test them: paths and arguments are UTF-8 inside the program, and the
// Windows seam hands the system UTF-16. Invalid UTF-8 (over-long forms, encoded
// surrogates, values past U+10FFFF, cut sequences) is refused rather than guessed at;
// a lone surrogate in UTF-16 becomes U+FFFD, as the system's own conversion does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taruk_platform {

// Appends character `c` (at most U+10FFFF, no surrogate) as UTF-8. The one encoder of
// the program and the tools (their code page 1251 texts are written with it too).
inline void AppendUtf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at in[at], advancing `at`; false for anything not UTF-8 (then
// `at` stays). The one decoder, as AppendUtf8 is the one encoder.
inline bool TakeUtf8(std::string_view in, size_t& at, uint32_t& c) {
    const auto lead = static_cast<uint8_t>(in[at]);
    size_t extra = 0;
    uint32_t least = 0; // the smallest value of that length: below it is over-long
    if (lead < 0x80) {
        c = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return false;
    }
    if (in.size() - at <= extra) return false;
    for (size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<uint8_t>(in[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += extra + 1;
    return true;
}

// False, with `out` emptied, when `in` is not valid UTF-8.
inline bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    out.reserve(in.size());
    size_t at = 0;
    while (at < in.size()) {
        uint32_t c = 0;
        if (!TakeUtf8(in, at, c)) {
            out.clear();
            return false;
        }
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return true;
}

inline std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a surrogate without its other half
        }
        AppendUtf8(c, out);
    }
    return out;
}

namespace wide_text_detail {

inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The program's name at the start of the line: up to its closing quote, or up to the
// first blank, backslashes taken literally.
inline std::u16string TakeProgramName(std::u16string_view line, size_t& i) {
    std::u16string program;
    const bool quoted = !line.empty() && line[0] == u'"';
    if (quoted) ++i;
    while (i < line.size() && (quoted ? line[i] != u'"' : !IsBlank(line[i]))) {
        program += line[i++];
    }
    if (quoted && i < line.size()) ++i;
    return program;
}

// A quote after `slashes` backslashes: half of them stand, and the quote is literal (an
// odd count, or "" inside quotes) or opens or closes the quoted part.
inline void TakeQuote(std::u16string_view line, size_t slashes, size_t& i, bool& inQuotes,
                      std::u16string& arg) {
    arg.append(slashes / 2, u'\\');
    if (slashes % 2 == 1) {
        arg += u'"';
    } else if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
        arg += u'"';
        ++i;
    } else {
        inQuotes = !inQuotes;
    }
    ++i;
}

// One step through an argument: a run of backslashes and the character after it.
inline void TakeArgumentStep(std::u16string_view line, size_t& i, bool& inQuotes,
                             std::u16string& arg) {
    size_t slashes = 0;
    while (i < line.size() && line[i] == u'\\') {
        ++slashes;
        ++i;
    }
    if (i < line.size() && line[i] == u'"') {
        TakeQuote(line, slashes, i, inQuotes, arg);
        return;
    }
    arg.append(slashes, u'\\');
    if (i < line.size() && (inQuotes || !IsBlank(line[i]))) arg += line[i++];
}

// The argument that starts at line[i] (not a blank), up to the first blank outside quotes.
inline std::u16string TakeArgument(std::u16string_view line, size_t& i) {
    std::u16string arg;
    bool inQuotes = false;
    while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
        TakeArgumentStep(line, i, inQuotes, arg);
    }
    return arg;
}

} // namespace wide_text_detail

// The arguments of a command line by the rules of the C runtime's own parser: blanks
// (space, tab) separate them outside double quotes; 2n backslashes before a quote are
// n backslashes and the quote opens or closes, 2n+1 are n and a literal quote; other
// backslashes stand as they are; "" inside quotes is a literal quote. The program's
// name, first, ends at its closing quote or first blank, backslashes taken literally.
inline std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    size_t i = 0;
    std::vector<std::u16string> args{wide_text_detail::TakeProgramName(line, i)};
    for (;;) {
        while (i < line.size() && wide_text_detail::IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        args.push_back(wide_text_detail::TakeArgument(line, i));
    }
    return args;
}

} // namespace taruk_platform
