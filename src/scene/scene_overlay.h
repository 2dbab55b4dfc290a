// SPDX-License-Identifier: MIT
// Letterbox bars, skip hint and caption while a scene runs; the scene fade. The
// caption layout is a leaf of its own so it can be checked without drawing.
#pragma once

#include <cstdint>

struct Engine;

constexpr uint32_t kCaptionLines = 3;      // lines of a caption that are shown
constexpr uint32_t kCaptionLineChars = 38; // characters per line before it breaks
constexpr uint32_t kCaptionLineBytes = 40; // one line, its terminator and a spare

// Breaks a zero-terminated caption text into at most three lines: a line ends at the
// text's end, at a line feed (consumed, not copied) or after 38 characters (the next
// line goes on with the very next character). Each line is stored zero-terminated
// with its length. Returns the number of lines to draw (1..3; an empty text gives one
// empty line).
uint32_t LayoutCaption(const char* text, char lines[kCaptionLines][kCaptionLineBytes],
                       uint32_t lengths[kCaptionLines]);

void DrawSceneOverlay(Engine& e);
void ApplySceneFade(Engine& e);
