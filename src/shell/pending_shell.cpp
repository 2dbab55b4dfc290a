// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "shell/shell.h"

void ParseCommandLine(const char*, char* out) {
    out[0] = 0;
}
void TakeFirstArgument(const char*, char* out) {
    out[0] = 0;
}
int32_t Main(Engine&) {
    return 0;
}
bool CreateMainWindow(Engine&) {
    return false;
}
void RunFrameLoop(Engine&) {}
void RunFrame(Engine&) {}
void Shutdown(Engine&) {}
void PollKeyboard(Engine&) {}
