// The program's side of the preview link: the attached block and the editor watched.
#pragma once

#include <cstdint>

struct PreviewLinkState {
    int mappingFd = -1;      // the shared-memory object
    uint8_t* view = nullptr; // the mapped block
    int processFd = -1;      // pidfd of the editor, -1 when watched with kill(pid, 0)
    int32_t editorPid = 0;
    uint32_t lastTextureRevision = 0xFFFFFFFFu;
};
