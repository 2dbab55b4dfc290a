// Translation of the engine's Windows-style relative paths ("assets\Map2.DAT") to a
// path on this file system: '\' becomes '/', and when the exact path does not exist
// each component is matched against its directory ignoring letter case.
#pragma once

#include <cstddef>

namespace taruk_posix {
// Writes the local path into out (outSize bytes). Returns false when it does not fit.
// When no file matches, out holds the plain translation, so opening it fails normally.
bool ResolveEnginePath(const char* enginePath, char* out, size_t outSize);
} // namespace taruk_posix
