// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "overlay/draw.h"
#include "overlay/font.h"
#include "overlay/hud.h"

const uint8_t BitmapFont[2048] = {};
void PutPixel(Framebuffer&, int32_t, int32_t, uint32_t) {}
void FillRect(Framebuffer&, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void FrameRect(Framebuffer&, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void DrawGlyph(Framebuffer&, int32_t, int32_t, uint32_t, uint32_t) {}
void DrawText(Framebuffer&, int32_t, int32_t, const char*, uint32_t) {}
void DrawNumber(Framebuffer&, int32_t, int32_t, uint32_t, uint32_t) {}
void DrawHud(Engine&) {}
void DrawMinimap(Engine&) {}
