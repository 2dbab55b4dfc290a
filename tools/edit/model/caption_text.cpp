// UTF-8 <-> the font's code page for captions, and the viewer's own caption layout
// (LayoutCaption) applied to a message, so the editor shows the lines the player sees.
#include "caption_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scene/scene_overlay.h"
#include "world/world_state.h"

namespace {

struct Mapping {
    uint32_t cp;
    uint8_t byte;
};
// The code page 1251 letters and signs the font draws beyond ASCII and А..я.
constexpr Mapping kExtras[] = {
    {0x0401, 0xA8}, {0x0451, 0xB8}, {0x0404, 0xAA}, {0x0454, 0xBA}, {0x0407, 0xAF}, {0x0457, 0xBF},
    {0x040E, 0xA1}, {0x045E, 0xA2}, {0x2116, 0xB9}, {0x00B0, 0xB0}, {0x00B7, 0xB7}, {0x00A4, 0xA4},
};
constexpr uint32_t kCyrillicA = 0x0410;
constexpr uint32_t kCyrillicYa = 0x044F;
constexpr uint8_t kCyrillicAByte = 0xC0;
constexpr uint32_t kReplacement = 0xFFFD;

bool ToByte(uint32_t cp, uint8_t& byte) {
    if (cp < 0x80) {
        byte = static_cast<uint8_t>(cp);
        return true;
    }
    if (cp >= kCyrillicA && cp <= kCyrillicYa) {
        byte = static_cast<uint8_t>(kCyrillicAByte + (cp - kCyrillicA));
        return true;
    }
    for (const Mapping& m : kExtras) {
        if (m.cp == cp) {
            byte = m.byte;
            return true;
        }
    }
    return false;
}

uint32_t FromByte(uint8_t b) {
    if (b < 0x80) return b;
    if (b >= kCyrillicAByte) return kCyrillicA + (b - kCyrillicAByte);
    for (const Mapping& m : kExtras) {
        if (m.byte == b) return m.cp;
    }
    return kReplacement;
}

void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

bool CaptionFromUtf8(const std::string& utf8, std::string& bytes, std::string& error) {
    static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    bytes.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        size_t extra = 0;
        uint32_t cp = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            error = "the text is not UTF-8";
            return false;
        }
        if (extra > 0 && i + extra >= utf8.size()) {
            error = "the text is not UTF-8";
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                error = "the text is not UTF-8";
                return false;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (cp < kShortest[extra]) {
            error = "the text is not UTF-8";
            return false;
        }
        uint8_t b = 0;
        if (cp == 0) {
            error = "the text holds a zero byte";
            return false;
        }
        if (!ToByte(cp, b)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", cp);
            error = std::string("the font cannot draw ") + code;
            return false;
        }
        bytes.push_back(static_cast<char>(b));
        i += extra + 1;
    }
    if (bytes.size() > static_cast<size_t>(kMessageBytes - 1)) {
        error = std::to_string(bytes.size()) + " bytes; at most " +
                std::to_string(kMessageBytes - 1) + " fit";
        return false;
    }
    return true;
}

std::string CaptionToUtf8(const std::string& bytes) {
    std::string out;
    for (char c : bytes) AppendUtf8(FromByte(static_cast<uint8_t>(c)), out);
    return out;
}

CaptionLayout LayoutCaptionText(const std::string& bytes) {
    char text[kMessageBytes] = {};
    std::memcpy(text, bytes.data(),
                bytes.size() < sizeof text - 1 ? bytes.size() : sizeof text - 1);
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
