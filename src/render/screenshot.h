// SPDX-License-Identifier: MIT
// screenshot.bmp: the framebuffer as an uncompressed top-down 32-bit BMP, and the
// encoder of that layout at any size, which the tools use for every BMP they write.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Framebuffer;

constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpInfoHeaderBytes = 40;                                    // BITMAPINFOHEADER
constexpr uint32_t kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes; // 54

// The 54-byte header of a width x height picture of 32-bit pixels stored top row first
// (a negative height), uncompressed, with no palette and no resolution.
constexpr void EncodeBmpHeader(int32_t width, int32_t height, uint8_t (&h)[kBmpHeaderBytes]) {
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    for (uint8_t& b : h) b = 0;
    h[0] = 'B';
    h[1] = 'M';
    fx::StoreU32(h + 2, kBmpHeaderBytes + pixelBytes);
    fx::StoreU32(h + 10, kBmpHeaderBytes); // offset of the pixels
    fx::StoreU32(h + 14, kBmpInfoHeaderBytes);
    fx::StoreU32(h + 18, static_cast<uint32_t>(width));
    fx::StoreU32(h + 22, static_cast<uint32_t>(-height));
    fx::StoreU16(h + 26, 1);  // colour planes
    fx::StoreU16(h + 28, 32); // bits per pixel
    fx::StoreU32(h + 30, 0);  // BI_RGB: no compression
    fx::StoreU32(h + 34, pixelBytes);
}

// The whole file: the header, then each 0x00RRGGBB pixel as a little-endian word,
// top byte as given. `out` holds kBmpHeaderBytes + 4 * width * height bytes.
void EncodeBmp(const uint32_t* pixels, int32_t width, int32_t height, uint8_t* out);

void SaveScreenshot(const Framebuffer& frame);
