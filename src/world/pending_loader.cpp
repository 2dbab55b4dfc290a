// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "platform/platform.h"
#include "scene/scene_validate.h"
#include "world/level_loader.h"
#include "world/texture_pack.h"

uint32_t LoadLevel(Engine&, const char*, uint32_t, uint32_t, uint32_t) {
    return 0;
}
void LoadStartupLevel(Engine&) {}
uint32_t IsValidLevelName(const char*) {
    return 0;
}
uint32_t LoadTexturePack(Engine&) {
    return 0;
}
uint32_t ValidateScene(const SceneEvent*, const SceneMessage*, uint32_t, uint32_t, uint32_t,
                       const uint8_t*, uint32_t) {
    return 0;
}
uint32_t IsValidSoundName(const char*) {
    return 0;
}
namespace platform {
bool FileOpenRead(const char*, File&) {
    return false;
}
bool FileSize(const File&, uint64_t&) {
    return false;
}
int64_t FileRead(const File&, void*, size_t) {
    return -1;
}
void FileClose(File&) {}
} // namespace platform
