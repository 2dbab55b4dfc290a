// SPDX-License-Identifier: MIT
// Caption and message text between the editor (UTF-8) and the level file (the font's
// single-byte code page 1251), and a caption's lines as the viewer will break and cut
// them.
#pragma once

#include <string>
#include <vector>

// UTF-8 to the file's bytes; false with a reason for a character the font cannot draw,
// a zero byte, or more than 95 bytes.
bool CaptionFromUtf8(const std::string& utf8, std::string& bytes, std::string& error);
// The file's bytes to UTF-8; a byte without a character shows as U+FFFD.
std::string CaptionToUtf8(const std::string& bytes);

struct CaptionLayout {
    std::vector<std::string> lines; // UTF-8, as the viewer shows them (at most 3)
    bool cut = false;               // text beyond the third line is never shown
};
CaptionLayout LayoutCaptionText(const std::string& bytes);
