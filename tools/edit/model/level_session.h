// SPDX-License-Identifier: MIT
// The level being edited as a file: the document and its history, the pair of files it
// belongs to, the source text it is saved into, the backups made this session and the
// recovery file kept while changes are unsaved. The window and the batch mode both
// open, save and recover through it.
#pragma once

#include <cstdint>
#include <string>

#include "level_edit.h"
#include "level_files.h"
#include "recovery_file.h"

// Changes are in the recovery file this soon after the last one, and never later than
// kRecoveryLatestMs after the first unwritten one (well within 5 s).
constexpr int64_t kRecoveryQuietMs = 1000;
constexpr int64_t kRecoveryLatestMs = 4000;

class LevelSession {
public:
    LevelEdit edit;
    LevelPaths paths;
    bool untitled = true;
    std::string sourceText; // the source as read at open or written at the last save
    std::string openedPath; // the file the document came from

    // A new level; without a name until the first save asks for one.
    void StartNew();
    // A new level that will be saved as `where`.
    void StartNewAt(const LevelPaths& where);
    // Takes an opened level (kind Opened) as the document, with a fresh history.
    void Adopt(const LevelPaths& where, const OpenedLevel& opened);
    // A new level brought back from its recovery file, which it goes on using; the
    // recovered work is one undoable change of an empty level.
    void AdoptRecoveredNew(const FoundRecovery& recovered);

    // Saves under the current name (not for an untitled level). The history stays.
    SaveOutcome Save();
    // Saves under another name, which becomes the level's name when the save works.
    SaveOutcome SaveAs(const LevelPaths& where);

    // Called often with a millisecond clock: writes the recovery file when changes are
    // due, removes it when the document is back to what was saved.
    void Autosave(int64_t nowMs);
    // Writes the recovery file now when there are unsaved changes.
    bool WriteRecoveryNow(std::string& error);
    // Removes the recovery file (after a save, or when the user discards the changes).
    void DiscardRecovery();
    std::string recoveryPath() const;

private:
    std::string untitledRecovery_; // a new level's recovery file
    bool backedUpTxt_ = false;
    bool backedUpDat_ = false;
    uint64_t seenRevision_ = ~0ull;
    int64_t pendingSinceMs_ = -1;
    int64_t lastChangeMs_ = 0;
};

// "Cannot save: cannot write assets/map.dat: No space left on device; the files are as
// they were" and the like, for the status line and the batch mode.
std::string DescribeSave(const LevelPaths& paths, const SaveOutcome& outcome);
