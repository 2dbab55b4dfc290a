// SPDX-License-Identifier: MIT
// PNG decoding through libpng's simplified interface, which does the palette, grey,
// bit-depth and gamma conversions itself. The header is looked at before any pixel
// memory is taken, so a small file claiming a huge picture is refused cheaply.
#include "pack/png_reader.h"

#include <cstring>
#include <utility>
#include <vector>

#ifdef TARUK_HAVE_PNG
#include <png.h>
#endif

#include "world/texture_bank.h"

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A few bytes of PNG can claim any size; the pixels are decoded in memory, so pictures
// larger than the largest one taruk-pack takes (a 128x128 texture) are refused before
// anything is allocated.
constexpr uint64_t kMaxPngPixels = uint64_t{kTexelsPerTexture};

} // namespace

bool LooksLikePng(const uint8_t* data, size_t size) {
    return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, 8) == 0;
}

#ifdef TARUK_HAVE_PNG

bool PngSupported() {
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, Image& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = std::string("not a readable PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    if (png.width < 1 || png.width > static_cast<png_uint_32>(kMaxImageSide) || png.height < 1 ||
        png.height > static_cast<png_uint_32>(kMaxImageSide) ||
        uint64_t{png.width} * png.height > kMaxPngPixels) {
        error =
            "unsupported PNG size " + std::to_string(png.width) + "x" + std::to_string(png.height);
        png_image_free(&png);
        return false;
    }
    // Blue, green, red, alpha bytes: one little-endian 0xAARRGGBB word per pixel.
    png.format = PNG_FORMAT_BGRA;
    Image decoded;
    decoded.width = static_cast<int32_t>(png.width);
    decoded.height = static_cast<int32_t>(png.height);
    decoded.pixels.resize(static_cast<size_t>(png.width) * png.height);
    std::vector<uint8_t> bytes(decoded.pixels.size() * 4);
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        error = std::string("damaged PNG file (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    for (size_t i = 0; i < decoded.pixels.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        decoded.pixels[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    image = std::move(decoded);
    return true;
}

#else

bool PngSupported() {
    return false;
}

bool DecodePng(const uint8_t*, size_t, Image&, std::string& error) {
    error = "is a PNG file, and this build of taruk-pack reads BMP only (libpng was not found "
            "when it was built); save the picture as BMP";
    return false;
}

#endif
