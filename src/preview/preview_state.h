// SPDX-License-Identifier: MIT
// The program's side of the preview link: the attached block and the editor watched.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct PreviewLinkState {
    platform::SharedMemory mapping;             // the block: its descriptor and the mapped view
    platform::ProcessWatch editor;              // the editor's process, watched for its end
    uint32_t lastTextureRevision = 0xFFFFFFFFu; // the textureRevision last copied
    bool overlay = false;                       // the request taken asks for caption and fade
};
