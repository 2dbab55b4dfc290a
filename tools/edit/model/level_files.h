// Opening and saving levels in the editor: a .dat file, a .txt source, a bare name in
// assets/, or a new level; saving writes the .dat and its .txt source side by side
// through the tools' level codec and their atomic file writer.
#pragma once

#include <string>
#include <vector>

#include "common/level_document.h"

struct LevelPaths {
    std::string dat; // the level file
    std::string txt; // its source beside it
};

// Where a command-line LEVEL leads: "x.dat" and "x.txt" name the pair; a bare name
// "x" is assets/x.dat when that exists (else assets/x.dat all the same, as a new level).
LevelPaths PathsForLevel(const std::string& argument, const std::string& assetsDir);

enum class OpenResult { Opened, New, Failed };
// Reads the .dat when it exists, else the .txt, else reports a new level. The document
// is untouched unless Opened.
OpenResult OpenLevel(const LevelPaths& paths, LevelDocument& doc, std::string& error);

// Writes the source, then (unless sourceOnly) the level file. Each file is replaced
// whole or not at all.
bool SaveLevel(const LevelDocument& doc, const LevelPaths& paths, bool sourceOnly,
               std::string& error);

// Saves as the editor does: the source always, the level file only when the game would
// accept it (`rejection` then says why not, in the words of the checks). False only when
// a write failed.
bool SaveCheckedLevel(const LevelDocument& doc, const LevelPaths& paths, bool& levelWritten,
                      std::string& rejection, std::string& error);

// The tools' atomic writer: the file is replaced whole or left as it was.
bool WriteLevelBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
