// SPDX-License-Identifier: MIT
// The preview run: attach to the editor's block, check it, watch the editor's process
// and answer requests until the editor quits or ends.
#include <cstring>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "platform/platform.h"
#include "preview/preview.h"
#include "preview/preview_block.h"
#include "render/angle_tables.h"
#include "world/textures.h"

namespace {

constexpr char kPreviewPrefix[] = "--preview:";
constexpr size_t kPreviewPrefixLength = sizeof(kPreviewPrefix) - 1; // 10

// Between checks of an idle block. The wait ends early when an editor that wakes the
// state word posts a request; one that only writes it is seen within this time.
constexpr uint32_t kIdleWaitMs = 1;

void Detach(PreviewLinkState& link) {
    platform::ProcessWatchClose(link.editor);
    platform::SharedMemoryClose(link.mapping);
}

int32_t ServeRequests(Engine& e, uint8_t* block) {
    for (;;) {
        if (platform::ProcessHasEnded(e.preview.editor)) return kPreviewExitDone;
        uint32_t state = PreviewLoadState(block);
        if (state == kPreviewQuit) return kPreviewExitDone;
        if (state != kPreviewRequest) {
            platform::WaitForWordChange(PreviewStateWord(block), state, kIdleWaitMs);
            continue;
        }
        // An answer that finds a Quit in place of the request leaves it there: the next
        // look at the state ends the run with 0.
        if (HandlePreviewRequest(e, block) == 0) return kPreviewExitFailed;
    }
}

struct GuardedRun {
    Engine* engine = nullptr;
    int32_t code = kPreviewExitFailed;
};

// Everything that touches the block after it is mapped: the header checks, the requests
// and the frames written back.
void CheckAndServe(void* context) {
    GuardedRun& run = *static_cast<GuardedRun*>(context);
    Engine& e = *run.engine;
    PreviewLinkState& link = e.preview;
    uint8_t* block = link.mapping.base;
    if (std::memcmp(block + kPreviewMagicOffset, kPreviewMagic, sizeof kPreviewMagic) != 0 ||
        fx::LoadU32(block + kPreviewVersionOffset) != kPreviewVersion ||
        !platform::ProcessWatchOpen(fx::LoadU32(block + kPreviewEditorPidOffset), link.editor)) {
        return;
    }

    BuildAngleTables(e.tables);
    GenerateTextures(e.textures);
    link.lastTextureRevision = 0xFFFFFFFFu;

    run.code = ServeRequests(e, block);
}

} // namespace

int32_t RunPreview(Engine& e) {
    if (std::strncmp(e.commandArgument, kPreviewPrefix, kPreviewPrefixLength) != 0) return -1;
    const char* name = e.commandArgument + kPreviewPrefixLength;

    PreviewLinkState& link = e.preview;
    if (!platform::SharedMemoryOpen(name, kPreviewBlockBytes, link.mapping)) {
        return kPreviewExitFailed;
    }
    // An editor that shrinks the block under the program ends the run like a bad block.
    GuardedRun run;
    run.engine = &e;
    if (!platform::SharedMemoryGuarded(link.mapping, CheckAndServe, &run)) {
        run.code = kPreviewExitFailed;
    }
    Detach(link);
    return run.code;
}
