// Writing a 320x240 frame of 0x00RRGGBB pixels as a BMP (the screenshot format) or a
// PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the picture in the format the file name asks for: PNG for a name ending in
// ".png" (any case), BMP otherwise. The file appears whole or not at all. On failure
// returns false with the reason in `error`.
bool WritePicture(const std::string& path, const uint32_t* pixels, std::string& error);

bool IsPngName(const std::string& path);

// The bytes WritePicture would write.
std::vector<uint8_t> EncodePicture(const std::string& path, const uint32_t* pixels);
