// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "platform/platform.h"
#include "render/glass.h"
#include "render/screenshot.h"
#include "render/sprites.h"

void DrawSprites(Engine&, int32_t) {}
void DrawGlass(Engine&) {}
void SaveScreenshot(const Framebuffer&) {}
namespace platform {
bool FileReplace(const char*, const void*, size_t, const void*, size_t) {
    return false;
}
} // namespace platform
