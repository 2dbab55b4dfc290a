// SPDX-License-Identifier: MIT
// BMP files for the tools: the writer produces the 32-bit top-down layout of the
// screenshots; the reader checks every header field it relies on before it touches the
// pixels, so a short or hostile file is an error and never a crash.
#include "common/image_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/file_io.h"
#include "render/screenshot.h"

#include "engine/fixed.h"

namespace {

// Both sizes also serve as offsets: DecodeBmp finds the info header at kFileHeaderBytes, and the
// colour masks of a 40-byte header begin right after the two together.
constexpr uint32_t kFileHeaderBytes = kBmpFileHeaderBytes;
constexpr uint32_t kInfoHeaderBytes = kBmpInfoHeaderBytes;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;
// The masks of 32-bit BI_BITFIELDS data that mean the same as plain 0x00RRGGBB words.
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;
// The largest file ReadBmp takes: the biggest picture it decodes, 32 bits a pixel, with
// room for the largest headers.
constexpr uint64_t kMaxBmpFileBytes = uint64_t{kMaxImageSide} * kMaxImageSide * 4 + 64 * 1024;

// Whole or not at all, through the tools' file layer, so a reader never sees half a file.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    // WriteWholeFile leaves only the reason in `error`; the path is put before it here, so callers
    // should not add it again.
    if (!WriteWholeFile(path, bytes, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

// Low byte first, as deflate wants its block lengths; bits above the sixteenth are dropped.
void PutLittle16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// High byte first, the order PNG uses for lengths, sides and checksums, and zlib for its Adler-32.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC-32 that PNG asks for: it starts from all ones, takes the low bit first and is inverted
// at the end. The table is built once, on the first call.
uint32_t Crc32(const uint8_t* data, size_t n) {
    static const auto kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = kTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The length field counts the data alone, while the CRC covers the type and the data but not the
// length; `start` marks where the CRC's range begins.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC is worked out before PutBig32 appends anything, so the pointer into `out` is still
    // good even if the append moves the buffer.
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// The encoders index `pixels` by row and column with no further checks, so the count must match
// the sides exactly. The sides are tested first, and one is widened before the multiplication.
bool ValidSize(const Image& image) {
    return image.width >= 1 && image.width <= kMaxImageSide && image.height >= 1 &&
           image.height <= kMaxImageSide &&
           image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

int32_t LoadS32(const uint8_t* p) {
    return static_cast<int32_t>(fx::LoadU32(p));
}

// Uncompressed pixels, or 32-bit ones whose bit-field masks are plain 8-bit red, green
// and blue: the two layouts that read as they are stored.
bool CheckBmpCompression(const uint8_t* data, size_t size, uint32_t compression, uint16_t bits,
                         std::string& error) {
    // Bit fields at 24 bits do not enter here; they fall through to the test below and are refused
    // as compression 3.
    if (compression == kCompressionBitfields && bits == 32) {
        // The masks follow a 40-byte header, or sit inside the larger header versions.
        const uint64_t masksAt = kFileHeaderBytes + kInfoHeaderBytes;
        // The caller has only made sure that the info header fits. With a 40-byte header the masks
        // start at 54, so 66 bytes are needed before they can be read.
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
        return true;
    }
    if (compression != kCompressionRgb) {
        error = "unsupported BMP compression " + std::to_string(compression);
        return false;
    }
    return true;
}

// The rows from the bottom-up (or, topDown, top-down) file order into decoded, whose size
// is set; stride is the padded length of a file row.
void CopyBmpRows(const uint8_t* pixels, uint64_t stride, uint64_t bytesPerPixel, bool topDown,
                 Image& decoded) {
    // Rows are counted in 64 bits so that the products with the stride and the width are not
    // formed in 32.
    const int64_t height = decoded.height;
    const int32_t width = decoded.width;
    for (int64_t row = 0; row < height; ++row) {
        // A bottom-up file stores the last row first: with height 3, picture row 0 comes from file
        // row 2 and row 2 from file row 0.
        const int64_t fileRow = topDown ? row : height - 1 - row;
        const uint8_t* src = pixels + fileRow * stride;
        uint32_t* dst = decoded.pixels.data() + row * width;
        for (int32_t column = 0; column < width; ++column) {
            const uint8_t* p = src + column * bytesPerPixel;
            // The file holds blue, green, red, so blue lands in the low byte. A 24-bit pixel gets
            // a zero top byte; a 32-bit one keeps whatever the file has there.
            dst[column] = bytesPerPixel == 4
                              ? fx::LoadU32(p)
                              : static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16);
        }
    }
}

} // namespace

// An empty result means the image failed ValidSize; there is no error text, so the writers test
// the size themselves first.
std::vector<uint8_t> EncodeBmp(const Image& image) {
    if (!ValidSize(image)) return {};
    // Sized in full beforehand, because the pointer version called next is given no buffer length.
    // Four bytes a pixel need no row padding.
    std::vector<uint8_t> out(kBmpHeaderBytes + image.pixels.size() * 4);
    ::EncodeBmp(image.pixels.data(), image.width, image.height, out.data());
    return out;
}

// Nothing is compressed: the pixels go into stored blocks, so the file is slightly larger than
// three bytes a pixel. The top byte of each pixel is dropped. As with EncodeBmp, a bad size gives
// an empty result.
std::vector<uint8_t> EncodePng(const Image& image) {
    if (!ValidSize(image)) return {};
    // Raw scanlines: filter type 0, then red, green, blue per pixel.
    std::vector<uint8_t> raw;
    // One filter byte and three bytes a pixel for each row: a 2x2 image takes 2 * (1 + 6) = 14
    // bytes.
    raw.reserve(static_cast<size_t>(image.height) * (1 + static_cast<size_t>(image.width) * 3));
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }

    // zlib stream of stored deflate blocks, at most 65535 bytes each.
    constexpr size_t kStoredBlockMax = 65535;
    std::vector<uint8_t> z = {0x78, 0x01};
    // A valid image has at least one pixel, so `raw` is never empty and a final block is always
    // written. For 70000 bytes the first block holds 65535 with the final bit clear, the second
    // 4465 with it set.
    for (size_t at = 0; at < raw.size(); at += kStoredBlockMax) {
        const size_t n = std::min(kStoredBlockMax, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0); // final-block bit, type "stored"
        PutLittle16(z, static_cast<uint32_t>(n));
        // A stored block repeats its length with the bits inverted as a check: 4 is followed by
        // 0xFFFB.
        PutLittle16(z, static_cast<uint32_t>(~n & 0xFFFFu));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
    }
    // Taken over the raw scanlines, not over the block headers in `z`. Reducing at each step keeps
    // both sums below 65521, so they fit the two halves of one word.
    uint32_t a = 1, b = 0; // Adler-32
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBig32(z, (b << 16) | a);

    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(image.width));
    PutBig32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filter 0, no interlace

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

bool ImageFormatForPath(const std::string& path, ImageFormat& format, std::string& error) {
    // Looking for the slash as well keeps a dot in a folder's name from counting: "out.d/picture"
    // has no extension.
    const size_t dot = path.find_last_of("./");
    std::string extension = dot != std::string::npos && path[dot] == '.' ? path.substr(dot) : "";
    // Only ASCII letters are lowered, whatever the locale, so ".PNG" is taken as ".png".
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".bmp") {
        format = ImageFormat::Bmp;
        return true;
    }
    if (extension == ".png") {
        format = ImageFormat::Png;
        return true;
    }
    error =
        path + ": the picture format is chosen by the name's extension, " +
        (extension.empty() ? std::string("and it has none") : "and " + extension + " is not one") +
        ": write .bmp or .png";
    return false;
}

// The path only chooses the format here; no file is touched. `bytes` is changed only on success.
bool EncodeImage(const std::string& path, const Image& image, std::vector<uint8_t>& bytes,
                 std::string& error) {
    ImageFormat format = ImageFormat::Bmp;
    if (!ImageFormatForPath(path, format, error)) return false;
    if (!ValidSize(image)) {
        error = "image size is not 1.." + std::to_string(kMaxImageSide) + " pixels per side";
        return false;
    }
    bytes = format == ImageFormat::Bmp ? EncodeBmp(image) : EncodePng(image);
    return true;
}

bool WriteImage(const std::string& path, const Image& image, std::string& error) {
    ImageFormat format = ImageFormat::Bmp;
    if (!ImageFormatForPath(path, format, error)) return false;
    if (format == ImageFormat::Bmp) return WriteBmp(path, image, error);
    // Without this test EncodePng would return no bytes and an empty file would be written as a
    // success. The BMP branch leaves the same test to WriteBmp.
    if (!ValidSize(image)) {
        error = "image size is not 1.." + std::to_string(kMaxImageSide) + " pixels per side";
        return false;
    }
    return WriteBytes(path, EncodePng(image), error);
}

bool WriteBmp(const std::string& path, const Image& image, std::string& error) {
    if (!ValidSize(image)) {
        error = "image size is not 1.." + std::to_string(kMaxImageSide) + " pixels per side";
        return false;
    }
    return WriteBytes(path, EncodeBmp(image), error);
}

// Each check makes the reads after it possible, so their order matters. `image` is assigned only
// at the end and keeps its old content on failure.
bool DecodeBmp(const uint8_t* data, size_t size, Image& image, std::string& error) {
    // The size is tested first, so the signature and the two header fields read next lie inside
    // the data.
    if (size < kFileHeaderBytes + 16 || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file (no \"BM\" signature)";
        return false;
    }
    const uint32_t pixelOffset = fx::LoadU32(data + 10);
    const uint32_t infoBytes = fx::LoadU32(data + 14);
    // The sum is made in 64 bits so that a huge header size cannot wrap round and pass. From here
    // on the first 40 bytes of the info header can be read.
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
    // Widened before the sign is changed: -2147483648 has no positive 32-bit counterpart, and this
    // way it becomes a height that the range test refuses.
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
    if (!CheckBmpCompression(data, size, compression, bits, error)) return false;
    const uint64_t bytesPerPixel = bits / 8;
    // File rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, stored
    // as 16.
    const uint64_t stride = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
    // The pixels may not start inside the headers, and all rows, padding included, must be
    // present. CopyBmpRows relies on this and checks nothing itself.
    if (pixelOffset < kFileHeaderBytes + infoBytes || pixelOffset + pixelBytes > size) {
        error = "truncated BMP pixel data: " + std::to_string(size) + " bytes, " +
                std::to_string(static_cast<uint64_t>(pixelOffset) + pixelBytes) + " needed";
        return false;
    }
    Image decoded;
    decoded.width = width;
    decoded.height = static_cast<int32_t>(height);
    // Memory is taken only now, when the file is known to hold that many pixels; a short file
    // claiming a large picture fails before this.
    decoded.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    CopyBmpRows(data + pixelOffset, stride, bytesPerPixel, topDown, decoded);
    image = std::move(decoded);
    return true;
}

// Reports the sides as the header states them, without decoding or range checks: they may be zero,
// very large or, for a BMP width, negative, so the caller has to judge them. False means neither
// signature was found with enough bytes after it.
bool ImageHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
    constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr size_t kPngWidthAt = 16; // the IHDR chunk's width and height, big-endian
    const auto bigEndian = [&](size_t at) {
        // The bytes are made unsigned before the shift, since a high byte of 0x80 or more moved up
        // by 24 would not fit a signed int.
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 |
               uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    if (size >= kPngWidthAt + 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        width = bigEndian(kPngWidthAt);
        height = bigEndian(kPngWidthAt + 4);
        return true;
    }
    if (size >= kImageHeaderBytes && data[0] == 'B' && data[1] == 'M') {
        const uint8_t* info = data + kFileHeaderBytes;
        width = LoadS32(info + 4);
        const int32_t rawHeight = LoadS32(info + 8); // negative: rows top to bottom
        height = rawHeight < 0 ? -static_cast<int64_t>(rawHeight) : rawHeight;
        return true;
    }
    return false;
}

bool ReadBmp(const std::string& path, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    // The text completes ReadWholeFile's message, "has N bytes, more than the M ...". Decoding
    // runs only if the reading succeeded, and either failure gets the path put before it below.
    if (!ReadWholeFile(path, kMaxBmpFileBytes, "bytes of the largest BMP file read", bytes,
                       error) ||
        !DecodeBmp(bytes.data(), bytes.size(), image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
