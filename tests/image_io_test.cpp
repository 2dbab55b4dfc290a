// SPDX-License-Identifier: MIT
// BMP files of the tools: the written header is the screenshot layout, files read back
// unchanged, the other common BMP forms decode, and broken files are errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/image_io.h"
#include "engine/fixed.h"

namespace {

Image Gradient(int32_t w, int32_t h) {
    Image image;
    image.width = w;
    image.height = h;
    for (int32_t y = 0; y < h; ++y) {
        // Columns step the red byte and rows the blue one, so swapped channels or flipped rows
        // show. From column 16 the value spills into the top byte, and from row 8 into green, so a
        // large gradient comes back equal only if all 32 bits are kept.
        for (int32_t x = 0; x < w; ++x) image.pixels.push_back((x * 0x10u) << 16 | y * 0x20u);
    }
    return image;
}

// A bottom-up 24-bit file, rows padded to four bytes: the form most painting programs save.
std::vector<uint8_t> BottomUp24(const Image& image) {
    // Rounds the row up to a multiple of four: 5 pixels are 15 bytes, (15 + 3) & ~3 = 16.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    // 54 is the 14-byte file header plus the 40-byte info header. Starting from zeros fills in
    // what is not stored below: the padding, and the compression field, where 0 means
    // uncompressed.
    std::vector<uint8_t> out(54 + stride * image.height, 0);
    out[0] = 'B';
    out[1] = 'M';
    fx::StoreU32(&out[2], static_cast<uint32_t>(out.size()));
    fx::StoreU32(&out[10], 54);
    fx::StoreU32(&out[14], 40);
    fx::StoreU32(&out[18], image.width);
    // A positive height marks the rows as bottom-up; a top-down file stores it negated.
    fx::StoreU32(&out[22], image.height);
    fx::StoreU16(&out[26], 1);
    fx::StoreU16(&out[28], 24);
    for (int32_t y = 0; y < image.height; ++y) {
        // The top row goes last: with 3 rows of 16 bytes, y = 0 starts at 54 + 2 * 16 = 86.
        uint8_t* row = &out[54 + (image.height - 1 - y) * stride];
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[y * image.width + x];
            // The bytes go out as blue, green, red. The top byte is dropped, so only images whose
            // pixels fit in 24 bits, such as a small gradient, can come back equal.
            row[3 * x] = p & 0xFF;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
    }
    return out;
}

} // namespace

TEST(ImageIo, WritesTheScreenshotHeaderAndReadsBackUnchanged) {
    const Image frame = Gradient(320, 240);
    const std::vector<uint8_t> bytes = EncodeBmp(frame);
    // 320 * 240 pixels of 4 bytes are 307200, plus 54 bytes of headers.
    ASSERT_EQ(bytes.size(), 307254u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(fx::LoadU32(&bytes[2]), 307254u) << "file size";
    EXPECT_EQ(fx::LoadU32(&bytes[10]), 54u) << "pixel offset";
    EXPECT_EQ(fx::LoadU32(&bytes[14]), 40u) << "info header size";
    EXPECT_EQ(static_cast<int32_t>(fx::LoadU32(&bytes[22])), -240) << "top-down height";
    EXPECT_EQ(fx::LoadU16(&bytes[28]), 32u) << "bits per pixel";
    EXPECT_EQ(fx::LoadU32(&bytes[34]), 307200u) << "pixel bytes";
    // Index 321 is 320 + 1, one full row and one pixel. Comparing the value as a whole checks the
    // byte order as well.
    EXPECT_EQ(fx::LoadU32(&bytes[54 + 4 * 321]), frame.pixels[321]) << "row 1, column 1";

    const std::string path = std::string(TARUK_BUILD_DIR) + "/image_io_test.bmp";
    std::string error;
    ASSERT_TRUE(WriteBmp(path, frame, error)) << error;
    Image back;
    ASSERT_TRUE(ReadBmp(path, back, error)) << error;
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 240);
    EXPECT_EQ(back.pixels, frame.pixels);
    std::remove(path.c_str());
}

TEST(ImageIo, DecodesBottomUpTwentyFourBitFiles) {
    const Image image = Gradient(5, 3); // 15-byte rows padded to 16
    const std::vector<uint8_t> bytes = BottomUp24(image);
    Image back;
    std::string error;
    ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(ImageIo, RejectsBrokenFiles) {
    const std::vector<uint8_t> good = EncodeBmp(Gradient(4, 4));
    // A size other than zero cuts the file to that length; otherwise the value is written over the
    // bytes at offset. The good file has 54 + 64 = 118 bytes.
    const struct {
        const char* name;
        size_t offset; // byte patched (with a 32-bit value) or, with size, the length kept
        uint32_t value;
        size_t size;
    } cases[] = {
        {"no signature", 0, 0x00004D41, 0},
        {"truncated header", 0, 0, 20},
        {"truncated pixels", 0, 0, good.size() - 1},
        {"zero width", 18, 0, 0},
        {"absurd height", 22, 0x7FFFFFFF, 0},
        {"most negative height", 22, 0x80000000, 0},
        {"8 bits per pixel", 28, 8, 0},
        {"compressed", 30, 1, 0},
        {"pixel offset past the end", 10, 0xFFFFFFF0, 0},
        {"info header past the end", 14, 0xFFFFFFF0, 0},
    };
    for (const auto& t : cases) {
        std::vector<uint8_t> bytes = good;
        if (t.size != 0) {
            bytes.resize(t.size);
        } else if (t.offset == 28) {
            fx::StoreU16(&bytes[t.offset], static_cast<uint16_t>(t.value));
        } else {
            fx::StoreU32(&bytes[t.offset], t.value);
        }
        Image image;
        // A width that none of the cases has, so any write to the image before the failure is
        // noticed.
        image.width = 7;
        std::string error;
        EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), image, error)) << t.name;
        EXPECT_FALSE(error.empty()) << t.name;
        EXPECT_EQ(image.width, 7) << t.name << ": the image is left as it was";
    }
    std::string error;
    Image image;
    EXPECT_FALSE(ReadBmp("/nonexistent/dir/x.bmp", image, error));
    EXPECT_NE(error.find("/nonexistent/dir/x.bmp"), std::string::npos) << error;
    EXPECT_FALSE(WriteBmp("/nonexistent/dir/x.bmp", Gradient(2, 2), error));
    EXPECT_FALSE(WriteBmp(std::string(TARUK_BUILD_DIR) + "/empty.bmp", Image{}, error))
        << "an image without pixels";
}

// The tools write the format the name's extension asks for and refuse any other name.
TEST(ImageIo, TheExtensionChoosesTheFormat) {
    // Letter case does not matter, and a dot in a directory name is not an extension. In the rows
    // with known = false the format is only a filler that the loop does not compare.
    const struct {
        const char* path;
        bool known;
        ImageFormat format;
    } names[] = {
        {"a.bmp", true, ImageFormat::Bmp},        {"dir.x/A.BMP", true, ImageFormat::Bmp},
        {"shot.Png", true, ImageFormat::Png},     {"shot.jpg", false, ImageFormat::Bmp},
        {"noextension", false, ImageFormat::Bmp}, {"dir.png/name", false, ImageFormat::Bmp},
    };
    for (const auto& n : names) {
        ImageFormat format = ImageFormat::Bmp;
        std::string error;
        EXPECT_EQ(n.known, ImageFormatForPath(n.path, format, error)) << n.path;
        if (n.known) {
            EXPECT_EQ(n.format, format) << n.path;
        } else {
            EXPECT_NE(error.find("write .bmp or .png"), std::string::npos) << error;
        }
    }

    const Image image = Gradient(3, 2);
    const std::vector<uint8_t> png = EncodePng(image);
    // The signature takes 8 bytes and the IHDR chunk 25: length, type, 13 bytes of data and a
    // checksum. Anything longer than 33 makes the fixed offsets below valid to read.
    ASSERT_GT(png.size(), 33u);
    // The literal contains zero bytes, so a string comparison would stop early. The 16 bytes are
    // the signature, the length 13 and the chunk type.
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    // PNG numbers are stored high byte first, so 19 and 23 are the low bytes of width and height.
    EXPECT_EQ(png[19], 3) << "width";
    EXPECT_EQ(png[23], 2) << "height";
    // The stored block holds the rows as filter byte and red, green, blue.
    const uint8_t row1[] = {0, 0x00, 0x00, 0x20, 0x10, 0x00, 0x20, 0x20, 0x00, 0x20};
    EXPECT_NE(std::search(png.begin(), png.end(), std::begin(row1), std::end(row1)), png.end());

    const std::string path = std::string(TARUK_BUILD_DIR) + "/image_io_test.jpg";
    std::string error;
    EXPECT_FALSE(WriteImage(path, image, error));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr) << "nothing written under an unknown extension";
    if (f != nullptr) std::fclose(f);
}
