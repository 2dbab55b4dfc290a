// SPDX-License-Identifier: MIT
// PNG images for taruk-pack, read through libpng where the build found it. Without
// libpng the reader exists but refuses every file, saying why, so callers need no
// conditional code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/image_io.h"

// True when this build reads PNG files.
bool PngSupported();

// True when the bytes begin with the PNG signature, whatever this build can decode.
bool LooksLikePng(const uint8_t* data, size_t size);

// Decodes any PNG libpng reads (palette, grey, 16-bit, with or without alpha) to 8-bit
// sRGB pixels 0xAARRGGBB, colour not premultiplied, alpha 0xFF where the file has none.
// On failure, returns false with `error` set; `image` is then left as it was.
bool DecodePng(const uint8_t* data, size_t size, Image& image, std::string& error);
