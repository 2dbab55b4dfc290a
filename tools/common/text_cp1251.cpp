// SPDX-License-Identifier: MIT
// Code page 1251 and UTF-8: the upper half of the code page as a table of Unicode
// characters, the program's strict UTF-8 decoder and encoder, and the font's placeholder
// test.
#include "common/text_cp1251.h"

#include <cstdio>
#include <cstring>

#include "overlay/font.h"
#include "platform/shared/wide_text.h"

namespace {

// Unicode characters of the bytes 0x80..0xBF; 0 marks 0x98, which has none. The bytes
// 0xC0..0xFF are А..я, U+0410..U+044F in order.
constexpr uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
};
constexpr uint8_t kFirstCyrillicByte = 0xC0;
constexpr uint32_t kFirstCyrillicLetter = 0x0410; // А
constexpr uint32_t kReplacement = 0xFFFD;
// Each code's picture takes this many bytes of kBitmapFont, so a code's picture begins at code *
// 8.
constexpr int32_t kGlyphBytes = 8;

} // namespace

bool Cp1251ToUnicode(uint8_t byte, uint32_t& character) {
    if (byte < 0x80) {
        character = byte;
        return true;
    }
    if (byte >= kFirstCyrillicByte) {
        // The letters run in the same order in both codes, so the distance from the first one
        // carries over: 0xCF is 15 past 0xC0 and gives U+041F.
        character = kFirstCyrillicLetter + (byte - kFirstCyrillicByte);
        return true;
    }
    // For 0x98 this reads entry 24, which is 0: character becomes 0 and the result is false.
    character = kUpperHalf[byte - 0x80];
    return character != 0;
}

bool UnicodeToCp1251(uint32_t character, uint8_t& byte) {
    if (character < 0x80) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    // Ё (U+0401) and ё (U+0451) lie outside this run of 64 letters; the table search below finds
    // them at 0xA8 and 0xB8.
    if (character >= kFirstCyrillicLetter && character < kFirstCyrillicLetter + 64) {
        byte = static_cast<uint8_t>(kFirstCyrillicByte + (character - kFirstCyrillicLetter));
        return true;
    }
    for (uint32_t i = 0; i < 64; ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == character) {
            byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

// The program's own UTF-8 decoder and encoder (platform/shared/wide_text.h), in the
// tools' spelling.
size_t DecodeUtf8(const std::string& text, size_t at, uint32_t& character) {
    // TakeUtf8 moves the position it is given, so it works on a copy, and the distance moved is
    // the sequence's length. On failure the caller's character keeps its old value.
    size_t next = at;
    uint32_t c = 0;
    if (!taruk_platform::TakeUtf8(text, next, c)) return 0;
    character = c;
    return next - at;
}

void AppendUtf8(uint32_t c, std::string& out) {
    taruk_platform::AppendUtf8(c, out);
}

std::string DescribeCharacter(uint32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", character);
    // Control characters have no shape to show and could disturb the message, so they are named by
    // their code alone.
    if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) {
        return code;
    }
    std::string shown = "'";
    AppendUtf8(character, shown);
    return shown + "' (" + code + ")";
}

bool Utf8ToCp1251(const std::string& text, std::string& out, std::string& error, size_t& offset) {
    out.clear();
    // The step is the length of the sequence just read. It is at least 1, because a length of 0
    // has already returned, so the loop always ends. After a failure out still holds what was
    // converted before the bad place.
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        const size_t n = DecodeUtf8(text, i, c);
        if (n == 0) {
            char byte[8];
            // Without the cast a signed char such as 0xE9 would be widened as a negative number
            // and print as 0xFFFFFFE9, cut short by the buffer.
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(text[i]));
            error = std::string("byte ") + byte + " is not UTF-8";
            offset = i;
            return false;
        }
        uint8_t b = 0;
        if (!UnicodeToCp1251(c, b)) {
            error = DescribeCharacter(c) + " has no code in code page 1251, the font's code page";
            offset = i;
            return false;
        }
        out += static_cast<char>(b);
        i += n;
    }
    return true;
}

std::string Cp1251ToUtf8(const std::string& text) {
    std::string out;
    for (char byte : text) {
        uint32_t c = 0;
        // The conversion is called before c is read, so the replacement is chosen by its result
        // and not by the 0 it leaves in c.
        AppendUtf8(Cp1251ToUnicode(static_cast<uint8_t>(byte), c) ? c : kReplacement, out);
    }
    return out;
}

bool IsPlaceholderGlyph(uint8_t code) {
    // The test compares pictures, not a list of codes: a code is a placeholder when its eight
    // bytes equal those of '?', which begin at 63 * 8 = 504.
    const uint8_t* question = kBitmapFont + '?' * kGlyphBytes;
    return code != '?' && std::memcmp(kBitmapFont + code * kGlyphBytes, question, kGlyphBytes) == 0;
}
