// SPDX-License-Identifier: MIT
// The editor's memory between runs: the recovery file of a level with unsaved changes
// (under STATE/taruk/recovery/, named after the level's absolute path, holding the
// level as source text) and the list of recently opened levels (STATE/taruk/recent).
#pragma once

#include <string>
#include <vector>

#include "common/level_document.h"

// The recovery file of the level whose source is `txtPath`; empty when there is no
// state directory.
std::string RecoveryPathFor(const std::string& txtPath);
bool WriteRecovery(const std::string& recoveryPath, const std::string& txtPath,
                   const LevelDocument& doc, std::string& error);

// A fresh recovery file name for a new level that has no name yet.
std::string NewUntitledRecoveryPath();
bool WriteRecovery(const std::string& recoveryPath, const LevelDocument& doc,
                   std::string& error); // a new level's

struct FoundRecovery {
    bool found = false;
    std::string path; // the recovery file
    std::string time; // when it was written
    LevelDocument doc;
};
// A recovery file newer than both files of the level (an older one is work that was
// saved or given up since).
FoundRecovery FindRecovery(const std::string& txtPath, const std::string& datPath);

// The recovery files of new levels that were never saved, the newest first.
std::vector<FoundRecovery> FindUntitledRecoveries();

// The lines in which two levels differ, as their sources print them: "- " before a
// line of `saved` only, "+ " before one of `recovered` only.
std::vector<std::string> CompareLevels(const LevelDocument& saved, const LevelDocument& recovered);

constexpr size_t kMaxRecentFiles = 10;
std::string RecentFilesPath();
// The most recent first; entries are absolute paths.
std::vector<std::string> ReadRecentFiles();
// Puts `path` (made absolute) first, once, and keeps the last kMaxRecentFiles.
bool RememberRecentFile(const std::string& path, std::string& error);
