// SPDX-License-Identifier: MIT
// What taruk-edit asks of the operating system beyond SDL: the play-test's temporary
// directory and process, the tie between the editor and the programs it starts, the
// console of a batch run, and the font files it may find.
// edit_platform_posix.cpp and edit_platform_win32.cpp hold the two forms; CMake builds the one of
// the system.
#pragma once

#include <string>
#include <vector>

#include "common/child_process.h"
// The live view's block is made as taruk-preview makes its own: CreatePreviewBlock.
#include "common/preview_private_block.h"
#include "platform/platform.h"

// Makes a fresh directory only this user may enter, for the play-test's copy of the level.
bool MakePlayTestDirectory(std::string& dir, std::string& error);
// The copy's path in that directory.
std::string PlayTestFile(const std::string& dir);
// Starts the game on `level` in `workingDir` (the editor's own when empty), where it
// finds assets/. The game is left running when the editor ends: it has read the level,
// and its window is the author's to close.
bool StartPlayTest(const std::string& program, const std::string& level, ChildProcess& child,
                   std::string& error, const std::string& workingDir = std::string());
// From now on, the programs the editor starts (the live view's) end when the editor ends,
// even when it is killed; the play-test alone is exempt. On Windows a job object does it;
// on POSIX there is nothing to do: the live view's program watches the editor's process.
void TieChildrenToEditor();
// A batch run's messages go to the console it was started from: a program built for the
// window system has no standard streams there of its own. Nothing changes for streams
// that go somewhere already (redirected, or a POSIX terminal).
void UseStartingConsole();
// The fonts tried in turn for the editor's text (they cover Latin-1 and Cyrillic).
std::vector<std::string> EditorFontFiles();
