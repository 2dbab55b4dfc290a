// screenshot.bmp: the framebuffer as an uncompressed top-down 32-bit BMP.
#pragma once

struct Framebuffer;

void SaveScreenshot(const Framebuffer& frame);
