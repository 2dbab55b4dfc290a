// Images as the tools hold them (32-bit 0x00RRGGBB pixels, top row first) and their BMP
// files: written as 32-bit top-down BMPs, the layout of the program's screenshots; read
// from any uncompressed 24- or 32-bit BMP, top-down or bottom-up.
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

// The file as bytes: "BM", the 14-byte file header, a 40-byte info header with a negative
// height, then the rows top first, each pixel a little-endian word written unchanged.
// The image must have 1..kMaxImageSide pixels per side and width * height pixels.
std::vector<uint8_t> EncodeBmp(const Image& image);

// Writes the file completely or not at all: the bytes go to a temporary file beside it
// that replaces `path` only once it is whole. On failure, returns false with `error` set.
bool WriteBmp(const std::string& path, const Image& image, std::string& error);

// Decodes uncompressed BMP data (BI_RGB with 24 or 32 bits per pixel, or BI_BITFIELDS with
// the usual 32-bit masks). 24-bit pixels come back with a top byte of 0; 32-bit pixels as
// stored. On failure, returns false with `error` saying what is wrong; `image` is then
// left as it was.
bool DecodeBmp(const uint8_t* data, size_t size, Image& image, std::string& error);
bool ReadBmp(const std::string& path, Image& image, std::string& error);
