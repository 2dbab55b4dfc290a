// SPDX-License-Identifier: MIT
// The program's entry, start order, frame loop and per-frame sequence.
#pragma once

#include <cstdint>

struct Engine;

// Fills out (260 bytes) with the first argument of a raw command line.
void ParseCommandLine(const char* commandLine, char* out);
// Takes argv[1] when it has at most 258 bytes, else no argument.
void TakeFirstArgument(const char* argv1, char* out);

// The whole run after the argument is in place: preview or window, frame loop,
// shutdown. Returns the process exit code.
int32_t Main(Engine& e);
// Startup before the frame loop: timer period, tables, textures, pack, level, window.
// Returns false when no window could be opened.
bool CreateMainWindow(Engine& e);
// The frame loop until the run ends (running cleared, or the window asked to quit).
void RunFrameLoop(Engine& e);
void RunFrame(Engine& e);
// What lies over the 3D view: the HUD and the minimap, or while a scene runs the scene
// overlay alone.
void DrawFrameOverlay(Engine& e);
void Shutdown(Engine& e);
void PollKeyboard(Engine& e);
