// SPDX-License-Identifier: MIT
// The background stage: the ceiling colour above the frame's wall slices and the floor
// colour below them. It reads the slices' rows alone and writes only pixels the walls
// stage then leaves as they are or paints over; a floor or ceiling texture would take
// its place here.
#pragma once

#include <cstdint>

#include "render/cast.h"

// Rows above every slice and below every slice are filled in one run each; in the band
// between, ceiling and floor are filled strip by strip down to each strip's slices.
void DrawBackground(const ColumnSlice* slices, uint32_t ceiling, uint32_t floor,
                    Framebuffer& frame);
