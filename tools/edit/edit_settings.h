// SPDX-License-Identifier: MIT
// edit.ini, what ImGui and the layout keep between runs (the panels' sizes), in the
// user's settings folder. Read and written through the tools' file layer rather than
// ImGui's own fopen, which on Windows takes the name in the ANSI code page (most user
// names have letters it lacks) and writes the file in place.
#pragma once

// Reads edit.ini, if there is one, into ImGui; ImGui keeps no file of its own. Called
// once the layout's settings handler is there and before the first frame. Without a
// settings folder nothing is kept.
void LoadEditorSettings();
// Writes edit.ini whole when ImGui has something new to keep, or at once with `now`.
void SaveEditorSettings(bool now);
