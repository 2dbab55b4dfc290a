// SPDX-License-Identifier: MIT
// The loader's rule codes in words: what `taruk-level check` and the other tools print
// when a level file or a texture pack breaks a rule the game enforces.
#pragma once

#include <string>

#include "world/level_file.h"

// "sprite 3: texture 16 is above 15": the rule a loader check names, in words.
std::string DescribeLevelCheck(const LevelCheck& check);
std::string DescribeTexturePackCheck(const TexturePackCheck& check);
