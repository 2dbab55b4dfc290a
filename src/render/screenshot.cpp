// SPDX-License-Identifier: MIT
// screenshot.bmp: a 54-byte BMP header followed by the framebuffer exactly as it lies
// in memory (top row first, 0x00RRGGBB little-endian words), replaced as a whole.
#include "render/screenshot.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "render/frame.h"

namespace {

// The pixel words go to the file unconverted, which is the file's byte order only
// on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

constexpr char kScreenshotPath[] = "screenshot.bmp";
constexpr uint32_t kPixelBytes = kScreenPixels * 4; // 307200
static_assert(sizeof(Framebuffer) == kPixelBytes);

struct Header {
    uint8_t bytes[kBmpHeaderBytes] = {};
};

constexpr Header MakeHeader() {
    Header h;
    EncodeBmpHeader(kScreenWidth, kScreenHeight, h.bytes);
    return h;
}

constexpr Header kHeader = MakeHeader();

} // namespace

void EncodeBmp(const uint32_t* pixels, int32_t width, int32_t height, uint8_t* out) {
    uint8_t header[kBmpHeaderBytes];
    EncodeBmpHeader(width, height, header);
    for (uint32_t i = 0; i < kBmpHeaderBytes; ++i) out[i] = header[i];
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* p = out + kBmpHeaderBytes;
    for (size_t i = 0; i < count; ++i, p += 4) fx::StoreU32(p, pixels[i]);
}

void SaveScreenshot(const Framebuffer& frame) {
    // A screenshot that cannot be written changes nothing visible, only a line on
    // standard error; the replacement keeps the previous file whole when anything fails.
    errno = 0;
    if (!platform::FileReplace(kScreenshotPath, kHeader.bytes, kBmpHeaderBytes, frame.pixels,
                               kPixelBytes)) {
        char line[640];
        const int n = std::snprintf(line, sizeof line, "cannot write %s: %s", kScreenshotPath,
                                    errno != 0 ? platform::FileErrorText()
                                               : "the file could not be replaced");
        // Where the user's own folder for pictures takes it instead, the message says so.
        char where[512];
        if (n > 0 && static_cast<size_t>(n) < sizeof line &&
            platform::FileReplaceInPictures(kScreenshotPath, kHeader.bytes, kBmpHeaderBytes,
                                            frame.pixels, kPixelBytes, where, sizeof where)) {
            std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "; written to %s instead",
                          where);
        }
        platform::Report(line);
    }
}
