// SPDX-License-Identifier: MIT
// Short words for why a level or a texture pack was not loaded, for the one-line
// messages the program prints on standard error. taruk-level check names every rule
// in full; these say enough to know what to look at.
#pragma once

#include <cstddef>

#include "world/level_file.h"

// Writes the reason into out (always terminated). `openError` is the system's text for
// a file that could not be opened, or nullptr when there is none.
void DescribeLevelFailure(const LevelCheck& check, const char* openError, char* out,
                          size_t outSize);
void DescribeTexturePackFailure(const TexturePackCheck& check, char* out, size_t outSize);
