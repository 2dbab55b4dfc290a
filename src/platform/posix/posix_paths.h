// SPDX-License-Identifier: MIT
// Translation of the engine's Windows-style relative paths ("assets\Map2.DAT") to a
// path on this file system: '\' becomes '/', and when the exact path does not exist
// each component is matched against its directory ignoring letter case.
#pragma once

#include <cstddef>

namespace taruk_posix {
// Writes the local path into out (outSize bytes). Returns false when it does not fit.
// When no file matches, out holds the plain translation, so opening it fails normally.
bool ResolveEnginePath(const char* enginePath, char* out, size_t outSize);

// The directory that holds assets/ when it is not the working directory: paths that
// start in "assets\" are looked up under it; every other relative path (the
// screenshot) stays in the working directory. nullptr or "" goes back to that.
void SetDataDirectory(const char* dir);
const char* DataDirectory(); // "" for the working directory
// For the installed program: when the working directory has no assets/ but the
// installed data directory beside the executable (../share/taruk) has, use it.
// Returns true when it switched.
bool UseInstalledDataWhenNeeded();
} // namespace taruk_posix
