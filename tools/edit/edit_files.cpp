// SPDX-License-Identifier: MIT
// Open, new, save, save as, the question before unsaved changes would be lost, the
// play-test in a window of the game's own, and texture packs.
#include <filesystem>

#include "common/preview_scene.h"
#include "edit_app.h"
#include "model/edit_paths.h"
#include "platform/edit_platform.h"

namespace {

const char kPlayTestStarted[] = "Play-test started (Esc in its window ends it)";

} // namespace

bool EditApp::Save() {
    if (untitled_) {
        // A new level gets its name at its first save.
        askSaveAs_ = true;
        pathInput_ = assetsDir_ + "/untitled.dat";
        return false;
    }
    // A level the game would reject is kept as its source only, so no .dat the viewer
    // refuses ever replaces a working one.
    edit_.EndTextEdit();
    const SaveOutcome outcome = session_.Save();
    lastError_ = outcome.ok ? std::string() : DescribeSave(paths_, outcome);
    SetStatus(DescribeSave(paths_, outcome));
    return outcome.ok && outcome.levelWritten;
}

bool EditApp::SaveAs(const std::string& path) {
    edit_.EndTextEdit();
    const LevelPaths where = PathsForLevel(path, assetsDir_);
    const SaveOutcome outcome = session_.SaveAs(where);
    lastError_ = outcome.ok ? std::string() : DescribeSave(where, outcome);
    SetStatus(DescribeSave(where, outcome));
    if (outcome.ok) {
        FollowLevelFolder();
        std::string ignored; // the list is a convenience: a failure to keep it is no error
        RememberRecentFile(outcome.levelWritten ? where.dat : where.txt, ignored);
    }
    return outcome.ok && outcome.levelWritten;
}

void EditApp::AskThen(Pending action) {
    pending_ = action;
    if (edit_.modified()) {
        askSave_ = true;
        return;
    }
    DoPending();
}

void EditApp::DiscardChanges() {
    session_.DiscardRecovery();
}

void EditApp::DoPending() {
    const Pending action = pending_;
    pending_ = Pending::None;
    switch (action) {
    case Pending::None: break;
    case Pending::Quit: quit_ = true; break;
    case Pending::New: NewLevel(); break;
    case Pending::Open: OpenPath(openTarget_); break;
    }
}

void EditApp::FollowLevelFolder() {
    // A level opened by a full path from anywhere (Explorer's "Open with" starts the
    // editor in a folder of its own choosing) belongs to the level set it lies in, not
    // to the working folder's.
    assetsDir_ = LevelFolderOf(paths_.dat);
    checkedRevision_ = ~0ull;
}

void EditApp::NewLevel() {
    playing_ = false;
    session_.StartNew();
    selection_ = {};
    camera_ = {2 * kTileUnits + kTileUnits / 2, 2 * kTileUnits + kTileUnits / 2, 0};
    SetStatus("New level (it gets its name when it is first saved)");
}

void EditApp::OpenPath(const std::string& path, OpenPick pick) {
    const LevelPaths paths = PathsForLevel(path, assetsDir_);
    const OpenedLevel opened = ReadLevelPair(paths, path, pick);
    switch (opened.kind) {
    case OpenedLevel::Missing:
    case OpenedLevel::Failed:
        lastError_ = opened.message;
        SetStatus(lastError_);
        return;
    case OpenedLevel::Ask:
        whichPath_ = path;
        whichAsk_ = opened;
        question_ = Question::Which;
        return;
    case OpenedLevel::Opened: break;
    }
    lastError_.clear();
    playing_ = false;
    session_.Adopt(paths, opened);
    FollowLevelFolder();
    selection_ = {};
    SetStatus("Opened " + opened.openedPath +
              (opened.note.empty() ? "" : " (" + opened.note + ")"));
    std::string ignored; // the list is a convenience: a failure to keep it is no error
    RememberRecentFile(opened.openedPath, ignored);
    const LevelDocument& d = edit_.doc();
    camera_ = {d.startX * kTileUnits + kTileUnits / 2, d.startY * kTileUnits + kTileUnits / 2,
               d.startAngle};
    OfferRecovery();
}

void EditApp::OfferRecovery() {
    recovery_ = FindRecovery(paths_.txt, paths_.dat);
    if (!recovery_.found) return;
    if (SameDocument(recovery_.doc, edit_.doc())) {
        session_.DiscardRecovery(); // nothing in it that is not saved
        return;
    }
    showRecoveryDiff_ = false;
    recoveryDiff_.clear();
    question_ = Question::Recovery;
}

void EditApp::RestoreRecovery() {
    // The recovered level becomes one undoable change of the level as saved, so undo
    // shows what was on disk; the recovery file stays until the work is saved.
    edit_.ReplaceDocument(recovery_.doc, "recovered work");
    SetStatus("Restored the unsaved work of " + paths_.txt + " from " + recovery_.time +
              " (not saved yet)");
    question_ = Question::None;
}

void EditApp::PlayTest() {
    if (HasErrors(problems_)) {
        SetStatus("Cannot play-test: the game would reject this level (" + problems_[0].text + ")");
        return;
    }
    ReapPlayTest(false);
    if (playTestRunning_) {
        SetStatus("The play-test is still running");
        return;
    }
    std::string error;
    if (!MakePlayTestDirectory(playTestDir_, error)) {
        SetStatus("Cannot play-test: no temporary directory (" + error + ")");
        return;
    }
    const std::string file = PlayTestFile(playTestDir_);
    if (!WriteLevelBytes(file, EncodeLevel(edit_.doc()), error)) {
        SetStatus("Cannot play-test: " + error);
        std::filesystem::remove_all(playTestDir_);
        return;
    }
    // The game looks portals, sounds and the pack up in assets/ under its working folder:
    // it runs from the root of the level's set, so it plays the levels the checks looked
    // at. A level in a folder of another name has no such root; the game then runs where
    // the editor does, as it always has.
    if (!StartPlayTest(live_.program(), file, playTest_, error, LevelSetRoot(assetsDir_))) {
        SetStatus(error);
        std::filesystem::remove_all(playTestDir_);
        return;
    }
    playTestRunning_ = true;
    SetStatus(kPlayTestStarted);
}

void EditApp::ReapPlayTest(bool wait) {
    if (!playTestRunning_) return;
    if (!CollectChild(playTest_, wait)) {
        // The editor is ending and the game keeps its window: it read the level at its
        // start, so the temporary copy can go.
        if (quit_) std::filesystem::remove_all(playTestDir_);
        return;
    }
    playTestRunning_ = false;
    std::error_code ignored;
    std::filesystem::remove_all(playTestDir_, ignored);
    // Back to editing: the editor takes the keyboard again, and the message about the
    // play-test goes.
    if (!quit_) {
        if (status_ == kPlayTestStarted) SetStatus(std::string());
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_); // also where no window manager hands it back
    }
}

bool EditApp::LoadPack(const std::string& path) {
    PreviewScene scene;
    std::string error;
    if (!LoadSceneTextures(path, scene, error)) {
        lastError_ = error;
        SetStatus(error);
        return false;
    }
    packTexels_ = scene.textures;
    packLoaded_ = true;
    packPath_ = path;
    live_.SetTextures(packTexels_);
    RefreshPictures();
    checkedRevision_ = ~0ull; // the pack changes the warnings
    SetStatus("Texture pack " + path + " loaded");
    return true;
}

void EditApp::UnloadPack() {
    packTexels_.clear();
    packLoaded_ = false;
    packPath_.clear();
    live_.SetTextures({});
    RefreshPictures();
    checkedRevision_ = ~0ull;
}
