// SPDX-License-Identifier: MIT
// The preview block as the tools that start a viewer make it: open to this user alone.
// preview_private_block_posix.cpp and preview_private_block_win32.cpp hold the two forms.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Creates a preview block (platform::SharedMemoryCreate's contract: false with errno
// EEXIST when the name is taken) that only this user may open: on POSIX the mode 0600
// every block gets; on Windows a mapping whose access list names this user's account
// alone, where the default one lets in the system and the administrators too (and
// Wine's lets in everyone).
bool CreatePreviewBlock(const char* name, size_t bytes, platform::SharedMemory& out);
