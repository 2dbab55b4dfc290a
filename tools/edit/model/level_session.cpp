// SPDX-License-Identifier: MIT
// Opening, saving and recovering the edited level through the level pair's files.
#include "level_session.h"

#include "edit_paths.h"

// Moves the edited level between its history, its pair of files and one recovery file. The
// recovery path follows from untitled and paths, so a recovery file has to be removed before those
// change. StartNew, Adopt and the saves note the current revision in seenRevision_, and Autosave
// takes only a different revision for a new change. A successful save hands its text and backup
// flags back to the session, and the next save starts from them.
void LevelSession::StartNew() {
    untitledRecovery_ = NewUntitledRecoveryPath();
    edit.Reset(NewLevelDocument());
    paths = {};
    untitled = true;
    sourceText.clear();
    openedPath.clear();
    backedUpTxt_ = backedUpDat_ = false;
    seenRevision_ = edit.revision();
}

void LevelSession::StartNewAt(const LevelPaths& where) {
    StartNew();
    paths = where;
    untitled = false;
}

void LevelSession::Adopt(const LevelPaths& where, const OpenedLevel& opened) {
    edit.Reset(opened.doc);
    paths = where;
    untitled = false;
    sourceText = opened.sourceText;
    openedPath = opened.openedPath;
    backedUpTxt_ = backedUpDat_ = false;
    seenRevision_ = edit.revision();
    pendingSinceMs_ = -1;
}

void LevelSession::AdoptRecoveredNew(const FoundRecovery& recovered) {
    StartNew();
    // This has to come after StartNew, which picks a fresh path: later autosaves then overwrite
    // the recovered file instead of leaving a second one beside it.
    untitledRecovery_ = recovered.path;
    if (!edit.ReplaceDocument(recovered.doc, "recovered work")) DiscardRecovery(); // empty
}

SaveOutcome LevelSession::Save() {
    SaveOutcome out = SaveLevelPair(paths, edit.doc(), sourceText, backedUpTxt_, backedUpDat_);
    if (!out.ok) return out;
    sourceText = out.savedText;
    backedUpTxt_ = out.backedUpTxt;
    backedUpDat_ = out.backedUpDat;
    // A source-only save leaves the level file behind: the level is still unsaved as a
    // level the game can play, but the work is on disk.
    if (out.levelWritten) edit.MarkSaved();
    // Reached after a source-only save too. The document may then still count as modified, but
    // noting the revision below keeps Autosave quiet until the next edit.
    DiscardRecovery();
    seenRevision_ = edit.revision();
    pendingSinceMs_ = -1;
    return out;
}

SaveOutcome LevelSession::SaveAs(const LevelPaths& where) {
    if (where == paths && !untitled) return Save();
    // Another pair: its own backups; the text saved into stays the one the author wrote.
    SaveOutcome out = SaveLevelPair(where, edit.doc(), sourceText, false, false);
    if (!out.ok) return out;
    // Must run before paths and untitled change, because recoveryPath() is worked out from them
    // and would otherwise name the new level's file.
    DiscardRecovery();
    paths = where;
    untitled = false;
    sourceText = out.savedText;
    backedUpTxt_ = out.backedUpTxt;
    backedUpDat_ = out.backedUpDat;
    if (out.levelWritten) edit.MarkSaved();
    seenRevision_ = edit.revision();
    pendingSinceMs_ = -1;
    return out;
}

std::string LevelSession::recoveryPath() const {
    return untitled ? untitledRecovery_ : RecoveryPathFor(paths.txt);
}

bool LevelSession::WriteRecoveryNow(std::string& error) {
    // Cleared before the attempt, so a failed write is not repeated on every Autosave call.
    pendingSinceMs_ = -1;
    const std::string path = recoveryPath();
    if (path.empty()) return true;
    if (!edit.modified()) {
        DiscardRecovery();
        return true;
    }
    return untitled ? WriteRecovery(path, edit.doc(), error)
                    : WriteRecovery(path, paths.txt, edit.doc(), error);
}

void LevelSession::Autosave(int64_t nowMs) {
    if (edit.revision() != seenRevision_) {
        seenRevision_ = edit.revision();
        lastChangeMs_ = nowMs;
        // Keeps the time of the first unwritten change, while lastChangeMs_ moves with each one.
        // Edits every 600 ms from time 0 never leave 1000 ms of quiet, so the write comes at the
        // first call from 4000 on; a lone edit at 0 is written from 1000 on.
        if (pendingSinceMs_ < 0) pendingSinceMs_ = nowMs;
    }
    if (pendingSinceMs_ < 0) return;
    if (nowMs - lastChangeMs_ < kRecoveryQuietMs && nowMs - pendingSinceMs_ < kRecoveryLatestMs) {
        return;
    }
    std::string ignored; // a failed write is tried again at the next change
    WriteRecoveryNow(ignored);
}

void LevelSession::DiscardRecovery() {
    const std::string path = recoveryPath();
    if (!path.empty()) RemoveFile(path);
}

std::string DescribeSave(const LevelPaths& paths, const SaveOutcome& outcome) {
    // Tested first because a failed save leaves levelWritten false as well.
    if (!outcome.ok) {
        return "Cannot save: cannot write " + outcome.failedPath + ": " + outcome.error + "; " +
               paths.txt + " and " + paths.dat + " are as they were";
    }
    if (!outcome.levelWritten) {
        return "Saved the source " + paths.txt + " only (" + paths.dat +
               " is as it was): the game would reject this level (" + outcome.rejection + ")";
    }
    return "Saved " + paths.txt + " and " + paths.dat;
}
