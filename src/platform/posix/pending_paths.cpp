// Placeholder bodies so the tree links while the real operations are written.
// Each definition here is deleted by the change that implements it.
#include "platform/posix/posix_paths.h"

namespace posix {
bool ResolveEnginePath(const char*, char* out, size_t outSize) {
    if (outSize > 0) out[0] = 0;
    return false;
}
} // namespace posix
