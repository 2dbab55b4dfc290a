// SPDX-License-Identifier: MIT
// What the texture-pack verbs share: the pack's bytes from 128x128 images, the slot image
// names and output directories; files come and go through common/file_io.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/image_io.h"
#include "world/level_file.h"

// "slot-07.bmp": the name extract and generated give slot k, in the order build takes it.
std::string SlotImageName(uint32_t slot);

// The pack file for `slots` (1..16 images of 128x128, image k becoming slot k). Each
// texel is written as a little-endian 0x00RRGGBB word: the top byte is cleared.
std::vector<uint8_t> EncodeTexturePack(const std::vector<Image>& slots);

// Makes `dir` and any missing parents; an existing directory is fine. The directories
// made are appended to `created`, parents first (on failure they are removed again).
bool MakeDirectories(const std::string& dir, std::vector<std::string>& created, std::string& error);
// Removes the directories MakeDirectories made, children first, where they are empty.
void RemoveDirectories(std::vector<std::string>& created);
