// SPDX-License-Identifier: MIT
// Pixel primitives and text in the built-in 8x8 font, clipped pixel by pixel.
#pragma once

#include <cstdint>

struct Framebuffer;

void PutPixel(Framebuffer& fb, int32_t x, int32_t y, uint32_t colour);
void FillRect(Framebuffer& fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void FrameRect(Framebuffer& fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void DrawGlyph(Framebuffer& fb, int32_t x, int32_t y, uint32_t code, uint32_t colour);
void DrawText(Framebuffer& fb, int32_t x, int32_t y, const char* text, uint32_t colour);
void DrawNumber(Framebuffer& fb, int32_t x, int32_t y, uint32_t value, uint32_t colour);
