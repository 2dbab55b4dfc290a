// SPDX-License-Identifier: MIT
// The preview link is a desktop editor's: a page shares no memory with another process,
// so a run here is never a preview and the program's start goes on to the window.
#include "engine/engine.h"
#include "preview/preview.h"

int32_t RunPreview(Engine&) {
    return -1;
}
