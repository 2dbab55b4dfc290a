// SPDX-License-Identifier: MIT
// A texture pack file as the tools take it: read and checked by the game's own reader,
// then laid over the generated textures exactly as the game does at start.
#pragma once

#include <cstdint>
#include <string>

#include "world/texture_bank.h"

// Fills `bank` with the generated textures and the pack's slots over them; `count` is the
// number of slots the pack holds. On failure returns false with `error` saying why (a
// rule of the pack is worded as the game's reader names it); `bank` then holds the
// generated textures alone.
bool LoadTexturePackFile(const std::string& path, TextureBank& bank, uint32_t& count,
                         std::string& error);
