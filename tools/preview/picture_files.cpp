// BMP and PNG encoders for preview frames. The BMP is the screenshot file: a 54-byte
// header and the pixels top row first, as they lie in memory. The PNG is 8-bit RGB
// with stored (uncompressed) deflate blocks, so it needs no compression library.
#include "picture_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/file_io.h"
#include "render/frame.h"

namespace {

constexpr uint32_t kBmpHeaderBytes = 54;
constexpr uint32_t kBmpInfoBytes = 40;
constexpr uint32_t kPixelBytes = kScreenPixels * 4;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}
void Put32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels) {
    std::vector<uint8_t> out;
    out.reserve(kBmpHeaderBytes + kPixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kBmpHeaderBytes + kPixelBytes);
    Put32(out, 0); // two reserved words
    Put32(out, kBmpHeaderBytes);
    Put32(out, kBmpInfoBytes);
    Put32(out, kScreenWidth);
    Put32(out, static_cast<uint32_t>(-kScreenHeight)); // negative: top row first
    Put16(out, 1);                                     // planes
    Put16(out, 32);                                    // bits per pixel
    Put32(out, 0);                                     // no compression
    Put32(out, kPixelBytes);
    for (int i = 0; i < 4; ++i) Put32(out, 0); // resolutions, palette sizes
    for (int i = 0; i < kScreenPixels; ++i) Put32(out, pixels[i]);
    return out;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32BigEndian(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32BigEndian(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<uint8_t> EncodePng(const uint32_t* pixels) {
    // Raw scanlines: filter type 0, then red, green, blue per pixel.
    std::vector<uint8_t> raw;
    raw.reserve(kScreenHeight * (1 + kScreenWidth * 3));
    for (int y = 0; y < kScreenHeight; ++y) {
        raw.push_back(0);
        for (int x = 0; x < kScreenWidth; ++x) {
            uint32_t p = pixels[y * kScreenWidth + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }

    // zlib stream of stored deflate blocks, at most 65535 bytes each.
    constexpr size_t kStoredBlockMax = 65535;
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += kStoredBlockMax) {
        size_t n = std::min(kStoredBlockMax, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0); // final-block bit, type "stored"
        Put16(z, static_cast<uint32_t>(n));
        Put16(z, static_cast<uint32_t>(~n & 0xFFFFu));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
    }
    uint32_t a = 1, b = 0; // Adler-32
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    Put32BigEndian(z, (b << 16) | a);

    std::vector<uint8_t> header;
    Put32BigEndian(header, kScreenWidth);
    Put32BigEndian(header, kScreenHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filter 0, no interlace

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace

bool IsPngName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

std::vector<uint8_t> EncodePicture(const std::string& path, const uint32_t* pixels) {
    return IsPngName(path) ? EncodePng(pixels) : EncodeBmp(pixels);
}

bool WritePicture(const std::string& path, const uint32_t* pixels, std::string& error) {
    const std::vector<uint8_t> bytes = EncodePicture(path, pixels);
    // Whole or not at all, so a reader never sees half a file.
    if (!WriteWholeFile(path, bytes, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}
