// BMP files for the tools: the writer produces the 32-bit top-down layout of the
// screenshots; the reader checks every header field it relies on before it touches the
// pixels, so a short or hostile file is an error and never a crash.
#include "common/image_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/file_io.h"
#include "engine/fixed.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;                              // BITMAPINFOHEADER
constexpr uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes; // 54
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;
// The masks of 32-bit BI_BITFIELDS data that mean the same as plain 0x00RRGGBB words.
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;
// The largest file ReadBmp takes: the biggest picture it decodes, 32 bits a pixel, with
// room for the largest headers.
constexpr uint64_t kMaxBmpFileBytes = uint64_t{kMaxImageSide} * kMaxImageSide * 4 + 64 * 1024;

bool ValidSize(const Image& image) {
    return image.width >= 1 && image.width <= kMaxImageSide && image.height >= 1 &&
           image.height <= kMaxImageSide &&
           image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

int32_t LoadS32(const uint8_t* p) {
    return static_cast<int32_t>(fx::LoadU32(p));
}

} // namespace

std::vector<uint8_t> EncodeBmp(const Image& image) {
    if (!ValidSize(image)) return {};
    const uint32_t pixelBytes = static_cast<uint32_t>(image.pixels.size()) * 4;
    std::vector<uint8_t> out(kPixelOffset + pixelBytes, 0);
    uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    fx::StoreU32(h + 2, kPixelOffset + pixelBytes);
    fx::StoreU32(h + 10, kPixelOffset);
    fx::StoreU32(h + 14, kInfoHeaderBytes);
    fx::StoreU32(h + 18, static_cast<uint32_t>(image.width));
    fx::StoreU32(h + 22, static_cast<uint32_t>(-image.height)); // negative: top row first
    fx::StoreU16(h + 26, 1);                                    // planes
    fx::StoreU16(h + 28, 32);                                   // bits per pixel
    fx::StoreU32(h + 30, kCompressionRgb);
    fx::StoreU32(h + 34, pixelBytes);
    uint8_t* p = h + kPixelOffset;
    for (uint32_t pixel : image.pixels) {
        fx::StoreU32(p, pixel);
        p += 4;
    }
    return out;
}

bool WriteBmp(const std::string& path, const Image& image, std::string& error) {
    if (!ValidSize(image)) {
        error = "image size is not 1.." + std::to_string(kMaxImageSide) + " pixels per side";
        return false;
    }
    if (!WriteWholeFile(path, EncodeBmp(image), error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, Image& image, std::string& error) {
    if (size < kFileHeaderBytes + 16 || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file (no \"BM\" signature)";
        return false;
    }
    const uint32_t pixelOffset = fx::LoadU32(data + 10);
    const uint32_t infoBytes = fx::LoadU32(data + 14);
    if (infoBytes < kInfoHeaderBytes ||
        kFileHeaderBytes + static_cast<uint64_t>(infoBytes) > size) {
        error = "unsupported or truncated BMP info header (size " + std::to_string(infoBytes) + ")";
        return false;
    }
    const uint8_t* info = data + kFileHeaderBytes;
    const int32_t width = LoadS32(info + 4);
    const int32_t rawHeight = LoadS32(info + 8);
    const uint16_t planes = fx::LoadU16(info + 12);
    const uint16_t bits = fx::LoadU16(info + 14);
    const uint32_t compression = fx::LoadU32(info + 16);
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) {
        error = "unsupported BMP size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (planes != 1 || (bits != 24 && bits != 32)) {
        error = "unsupported BMP format: " + std::to_string(bits) +
                " bits per pixel (24 or 32 are read)";
        return false;
    }
    if (compression == kCompressionBitfields && bits == 32) {
        // The masks follow a 40-byte header, or sit inside the larger header versions.
        const uint64_t masksAt = kFileHeaderBytes + kInfoHeaderBytes;
        if (masksAt + 12 > size) {
            error = "truncated BMP colour masks";
            return false;
        }
        if (fx::LoadU32(data + masksAt) != kRedMask ||
            fx::LoadU32(data + masksAt + 4) != kGreenMask ||
            fx::LoadU32(data + masksAt + 8) != kBlueMask) {
            error = "unsupported BMP colour masks (8 bits each of red, green, blue expected)";
            return false;
        }
    } else if (compression != kCompressionRgb) {
        error = "unsupported BMP compression " + std::to_string(compression);
        return false;
    }
    const uint64_t bytesPerPixel = bits / 8;
    const uint64_t stride = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    if (pixelOffset < kFileHeaderBytes + infoBytes || pixelOffset + pixelBytes > size) {
        error = "truncated BMP pixel data: " + std::to_string(size) + " bytes, " +
                std::to_string(static_cast<uint64_t>(pixelOffset) + pixelBytes) + " needed";
        return false;
    }
    Image decoded;
    decoded.width = width;
    decoded.height = static_cast<int32_t>(height);
    decoded.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int64_t row = 0; row < height; ++row) {
        const int64_t fileRow = topDown ? row : height - 1 - row;
        const uint8_t* src = data + pixelOffset + fileRow * stride;
        uint32_t* dst = decoded.pixels.data() + row * width;
        for (int32_t column = 0; column < width; ++column) {
            const uint8_t* p = src + column * bytesPerPixel;
            dst[column] = bits == 32 ? fx::LoadU32(p)
                                     : static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16);
        }
    }
    image = std::move(decoded);
    return true;
}

bool ReadBmp(const std::string& path, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxBmpFileBytes, "bytes of the largest BMP file read", bytes,
                       error) ||
        !DecodeBmp(bytes.data(), bytes.size(), image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
