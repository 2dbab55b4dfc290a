// SPDX-License-Identifier: MIT
// Images as the tools hold them (32-bit 0x00RRGGBB pixels, top row first) and their
// files: BMP written as 32-bit top-down, the layout of the program's screenshots, and
// read from any uncompressed 24- or 32-bit BMP; PNG written as 8-bit RGB. The format a
// tool writes is chosen by the file name's extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // width * height words, top row first, left to right
};

// The largest width or height either direction accepts; a guard against absurd headers.
constexpr int32_t kMaxImageSide = 16384;

// The file as bytes: the screenshot's encoder (render/screenshot.h) at the image's size.
// The image must have 1..kMaxImageSide pixels per side and width * height pixels;
// otherwise the result is empty.
std::vector<uint8_t> EncodeBmp(const Image& image);

// An 8-bit RGB PNG (the top byte of each pixel is dropped) in stored deflate blocks, so
// no compression library is needed. Empty for an image of no valid size.
std::vector<uint8_t> EncodePng(const Image& image);

enum class ImageFormat : uint8_t { Bmp, Png };

// The format a file name asks for: ".bmp" or ".png" in any letter case. Any other name
// is refused with `error` saying which extensions are known.
bool ImageFormatForPath(const std::string& path, ImageFormat& format, std::string& error);

// The bytes of the image in the format of its name's extension (for FileBatch).
bool EncodeImage(const std::string& path, const Image& image, std::vector<uint8_t>& bytes,
                 std::string& error);

// Writes the image in the format of its name's extension, whole or not at all.
bool WriteImage(const std::string& path, const Image& image, std::string& error);

// Writes the file completely or not at all: the bytes go to a temporary file beside it
// that replaces `path` only once it is whole. On failure, returns false with `error` set.
bool WriteBmp(const std::string& path, const Image& image, std::string& error);

// Decodes uncompressed BMP data (BI_RGB with 24 or 32 bits per pixel, or BI_BITFIELDS with
// the usual 32-bit masks). 24-bit pixels come back with a top byte of 0; 32-bit pixels as
// stored. On failure, returns false with `error` saying what is wrong; `image` is then
// left as it was.
bool DecodeBmp(const uint8_t* data, size_t size, Image& image, std::string& error);
// The picture size a BMP or PNG file's header gives, from its first kImageHeaderBytes
// bytes alone, so a reader can refuse a size it does not take before it reads and
// decodes the pixels. False when the bytes are no header of either kind.
constexpr size_t kImageHeaderBytes = 26;
bool ImageHeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height);
bool ReadBmp(const std::string& path, Image& image, std::string& error);
