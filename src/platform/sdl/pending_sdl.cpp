// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "platform/platform.h"

namespace platform {
uint32_t TickCount() {
    return 0;
}
void SleepMs(uint32_t) {}
void TimerPeriodBegin() {}
void TimerPeriodEnd() {}
bool OpenMainWindow(const char*, const char*, int32_t, int32_t) {
    return false;
}
bool PumpMessages() {
    return false;
}
bool IsWindowInFront() {
    return true;
}
void Present(const Framebuffer&) {}
void CloseMainWindow() {}
bool IsKeyDown(Key) {
    return false;
}
void PlaySoundFile(const char*, bool) {}
void StopSound() {}
} // namespace platform
