// SPDX-License-Identifier: MIT
// The render service for a level editor over a shared-memory block.
#pragma once

#include <cstdint>

struct Engine;

// Exit codes of a preview run.
constexpr int32_t kPreviewExitDone = 0;   // the editor quit or its process ended
constexpr int32_t kPreviewExitFailed = 2; // no block, a bad block, or a rejected request

// Returns -1 at once when commandArgument does not begin with "--preview:";
// otherwise serves the editor and returns the exit code (0 or 2).
int32_t RunPreview(Engine& e);

// One request from the block: takes the scene, renders it, writes `frame` and then
// sets `state` to kPreviewFrameReady, if it still says kPreviewRequest. Returns 1 for a
// frame written, 0 for a request with a value out of range; a rejected request leaves
// `state` and `frame` alone.
uint32_t HandlePreviewRequest(Engine& e, uint8_t* block);

// The two halves of HandlePreviewRequest. Take copies the request into the engine's
// records, checking every value on the copy; false for a value out of range (the block
// is only read). Answer renders the taken scene, writes the frame and changes the state
// from kPreviewRequest to kPreviewFrameReady by compare-and-exchange; false when the state
// no longer said kPreviewRequest (the editor posted a Quit meanwhile) and was left alone.
bool TakePreviewRequest(Engine& e, const uint8_t* block);
bool AnswerPreviewRequest(Engine& e, uint8_t* block);
