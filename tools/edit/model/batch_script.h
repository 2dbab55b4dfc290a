// SPDX-License-Identifier: MIT
// taruk-edit --batch: editor commands from a script, one a line, run without a window
// through the same document, undo history and save code as the window. Saves are
// written when the whole script has run without an error, so a script that stops at a
// bad line leaves every file as it was.
#pragma once

#include <string>

// Runs `text` (the script named `scriptName` in messages) on `level` (empty: the script
// opens or makes one itself). What `check` prints and what was saved go to `out`, errors
// as "SCRIPT:LINE: ..." to `err`. Returns the exit code: 0, or 1 after an error.
// `assetsDir` serves bare names until a level is open; from then on the open level's
// folder does (LevelFolderOf), for its checks and for the names the script opens next.
int RunBatchScript(const std::string& scriptName, const std::string& text, const std::string& level,
                   const std::string& assetsDir, std::string& out, std::string& err);
