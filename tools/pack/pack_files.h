// What the texture-pack verbs share: the pack's bytes from 128x128 images, the reason
// the engine's reader gives for a rejected pack, the slot image names, and files that
// are written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/image_io.h"
#include "world/level_file.h"

// "slot-07.bmp": the name extract and generated give slot k, in the order build takes it.
std::string SlotImageName(uint32_t slot);

// The pack file for `slots` (1..16 images of 128x128, image k becoming slot k). Each
// texel is written as a little-endian 0x00RRGGBB word: the top byte is cleared.
std::vector<uint8_t> EncodeTexturePack(const std::vector<Image>& slots);

// Reads at most `limit` bytes of a regular file; `size` is its full length, which may be
// more. On failure, returns false with `error` saying why (without the path).
bool ReadFileStart(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& size, std::string& error);

// Writes `bytes` to a fresh temporary file beside `path` and renames it over `path` only
// once it is complete, so a failed write leaves neither a partial file nor the temporary.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Makes `dir` and any missing parents; an existing directory is fine.
bool MakeDirectories(const std::string& dir, std::string& error);
