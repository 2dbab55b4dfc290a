// SPDX-License-Identifier: MIT
// Opening and saving a level as the pair NAME.txt / NAME.dat. The source is the document
// when it exists: opening either name opens it, and a level file that is newer than the
// source and differs from it is a question for the user. Saving writes both files as one
// batch (a source only for a level the game would reject), keeps the versions it
// replaces as NAME.txt.bak / NAME.dat.bak once a session, and rewrites the source in
// place so that the author's text stays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/level_document.h"

struct LevelPaths {
    std::string dat; // the level file
    std::string txt; // its source beside it
    bool operator==(const LevelPaths&) const = default;
};

// Where a LEVEL argument leads: "x.dat" and "x.txt" name the pair x; a bare name "x"
// with no file of that name is the pair assets/x.
LevelPaths PathsForLevel(const std::string& argument, const std::string& assetsDir);

// Which file of the pair to open: by the rules, or the one the user chose when asked.
enum class OpenPick : uint8_t { Auto, Source, Level };

struct OpenedLevel {
    enum Kind : uint8_t {
        Opened,  // doc holds the level
        Ask,     // both files are there and they disagree: the user chooses
        Missing, // neither file exists: message says so
        Failed,  // message says why (it names the file, and the line of a source)
    };
    Kind kind = Failed;
    LevelDocument doc;
    // The text of the source the document came from or will be saved into; empty when
    // the source is to be made afresh (a level file without one).
    std::string sourceText;
    bool fromSource = false;
    std::string openedPath; // the file the document was read from
    std::string note;       // what the user should know besides (a stale level file, ...)
    std::string message;
    std::string txtTime, datTime; // for the question
};

// Reads the pair. `named` is the path as the user gave it, for the messages.
OpenedLevel ReadLevelPair(const LevelPaths& paths, const std::string& named, OpenPick pick);

struct SaveOutcome {
    bool ok = false;           // the files were written (or, for a rejected level, its source)
    bool levelWritten = false; // the .dat was written too
    std::string rejection;     // why the game would reject the level (then the source only)
    std::string failedPath;    // the write that failed
    std::string error;         // what went wrong, to follow "cannot write PATH: "
    std::string savedText;     // the source as now on disk
    bool backedUpTxt = false;  // a .bak of each was written (or was already this session)
    bool backedUpDat = false;
};

// Saves `doc` into the pair: the source rewritten from `sourceText` (what was read at
// open or written at the last save), the level file unless the game would reject the
// level, and first (unless done already this session) the versions they replace as .bak
// files, all in one batch: on any failure no file has changed.
SaveOutcome SaveLevelPair(const LevelPaths& paths, const LevelDocument& doc,
                          const std::string& sourceText, bool backedUpTxt, bool backedUpDat);

// The reason the game would reject the level (the first broken rule), or empty.
std::string RejectionOf(const LevelDocument& doc);

// Called with each target path before its write is prepared, and with an empty path
// before the prepared files take their names: tests inject a failure of one write
// through the file layer's fault hooks, or put something in the way of a rename. Empty
// in the program.
void SetBeforeLevelWrite(std::function<void(const std::string& path)> hook);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The tools' atomic writer: the file is replaced whole or left as it was.
bool WriteLevelBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error);
