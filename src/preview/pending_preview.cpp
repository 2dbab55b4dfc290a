// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "engine/engine.h"
#include "preview/preview.h"

int32_t RunPreview(Engine&) {
    return -1;
}
