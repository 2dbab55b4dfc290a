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
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;                              // BITMAPINFOHEADER
constexpr uint32_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes; // 54
constexpr uint32_t kPixelBytes = kScreenPixels * 4;                    // 307200
constexpr uint32_t kFileBytes = kHeaderBytes + kPixelBytes;            // 307254
static_assert(sizeof(Framebuffer) == kPixelBytes);

constexpr void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

struct Header {
    uint8_t bytes[kHeaderBytes] = {};
};

// A negative height stores the rows top first, as the framebuffer holds them.
constexpr Header MakeHeader() {
    Header h;
    h.bytes[0] = 'B';
    h.bytes[1] = 'M';
    Put32(h.bytes + 2, kFileBytes);
    Put32(h.bytes + 10, kHeaderBytes); // offset of the pixels
    Put32(h.bytes + 14, kInfoHeaderBytes);
    Put32(h.bytes + 18, static_cast<uint32_t>(kScreenWidth));
    Put32(h.bytes + 22, static_cast<uint32_t>(-kScreenHeight));
    Put16(h.bytes + 26, 1);  // colour planes
    Put16(h.bytes + 28, 32); // bits per pixel
    Put32(h.bytes + 30, 0);  // BI_RGB: no compression
    Put32(h.bytes + 34, kPixelBytes);
    return h; // resolutions, colours used and important colours stay 0
}

constexpr Header kHeader = MakeHeader();

} // namespace

void SaveScreenshot(const Framebuffer& frame) {
    // A screenshot that cannot be written changes nothing visible, only a line on
    // standard error; the replacement keeps the previous file whole when anything fails.
    errno = 0;
    if (!platform::FileReplace(kScreenshotPath, kHeader.bytes, kHeaderBytes, frame.pixels,
                               kPixelBytes)) {
        char line[128];
        std::snprintf(line, sizeof line, "cannot write %s: %s", kScreenshotPath,
                      errno != 0 ? std::strerror(errno) : "the file could not be replaced");
        platform::Report(line);
    }
}
