// SPDX-License-Identifier: MIT
// UTF-8 <-> the font's code page for captions through the tools' conversion, and the
// viewer's own caption layout (LayoutCaption) applied to a message, so the editor shows
// the lines the player sees.
#include "caption_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/text_cp1251.h"
#include "scene/scene_overlay.h"
#include "world/world_state.h"

bool CaptionFromUtf8(const std::string& utf8, std::string& bytes, std::string& error) {
    size_t offset = 0;
    if (!Utf8ToCp1251(utf8, bytes, error, offset)) return false;
    if (bytes.find('\0') != std::string::npos) {
        error = "the text holds a zero byte";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(kMessageBytes - 1)) {
        error = std::to_string(bytes.size()) + " bytes; at most " +
                std::to_string(kMessageBytes - 1) + " fit";
        return false;
    }
    return true;
}

std::string CaptionToUtf8(const std::string& bytes) {
    return Cp1251ToUtf8(bytes);
}

CaptionLayout LayoutCaptionText(const std::string& bytes) {
    char text[kMessageBytes] = {};
    // The last byte stays zero: the layout reads a terminated text.
    std::copy_n(bytes.data(), bytes.size() < sizeof text - 1 ? bytes.size() : sizeof text - 1,
                text);
    char lines[kCaptionLines][kCaptionLineBytes];
    uint32_t lengths[kCaptionLines];
    const uint32_t count = LayoutCaption(text, lines, lengths);
    CaptionLayout layout;
    // Walk the text as the layout consumed it: a short line also took its line feed.
    size_t pos = 0;
    const size_t length = std::strlen(text);
    for (uint32_t k = 0; k < count; ++k) {
        layout.lines.push_back(CaptionToUtf8(std::string(lines[k], lengths[k])));
        pos += lengths[k];
        if (lengths[k] < kCaptionLineChars && pos < length && text[pos] == '\n') ++pos;
    }
    // Line feeds left over show nothing; any other character left over is lost.
    while (pos < length && text[pos] == '\n') ++pos;
    layout.cut = pos < length;
    return layout;
}
