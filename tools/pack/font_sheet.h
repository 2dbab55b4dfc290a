// SPDX-License-Identifier: MIT
// The font-sheet verb: all 256 glyphs of the built-in font as one picture, for a person to
// check the designs.
#pragma once

#include "common/image_io.h"

// The sheet at 1x: 16 rows of 16 cells, codes left to right and top to bottom, with the
// column digit above and the row digit left of the cells in the font itself.
Image RenderFontSheet(int32_t scale);

// taruk-pack font-sheet OUT.bmp [--scale N]
int RunFontSheet(int argc, char** argv);
