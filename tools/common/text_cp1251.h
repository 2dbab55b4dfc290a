// SPDX-License-Identifier: MIT
// Text between UTF-8, in which level sources, command lines and the editor hold it, and
// code page 1251, the single-byte code page of the game's font and of the captions and
// names stored in level files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode character of a code page 1251 byte; false for 0x98, which has none.
bool Cp1251ToUnicode(uint8_t byte, uint32_t& character);
// The code page 1251 byte of a Unicode character; false when the code page lacks it.
bool UnicodeToCp1251(uint32_t character, uint8_t& byte);

// Decodes the UTF-8 sequence that begins at text[at]: its length (1..4), or 0 when the
// bytes there are not well-formed UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(const std::string& text, size_t at, uint32_t& character);
void AppendUtf8(uint32_t character, std::string& out);

// "'П' (U+041F)": a character as a message names it.
std::string DescribeCharacter(uint32_t character);

// UTF-8 text to code page 1251. On failure returns false with `error` naming the
// character, and `offset` the byte offset in `text` where it begins.
bool Utf8ToCp1251(const std::string& text, std::string& out, std::string& error, size_t& offset);

// Code page 1251 bytes as UTF-8; a byte without a character (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(const std::string& text);

// True when the game's font draws this code as its placeholder, the question mark
// (and the code is not the question mark itself).
bool IsPlaceholderGlyph(uint8_t code);
