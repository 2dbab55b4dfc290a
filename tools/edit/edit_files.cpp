// Open, new, save, save as, the question before unsaved changes would be lost, the
// play-test in a window of the game's own, and texture packs.
#include <filesystem>

#include "edit_app.h"
#include "platform/edit_platform.h"
#include "preview_scene.h"

bool EditApp::Save() {
    if (untitled_) {
        askSaveAs_ = true;
        pathInput_ = assetsDir_ + "/untitled.dat";
        return false;
    }
    // A level the game would reject is kept as its source only, so no .dat the viewer
    // refuses ever replaces a working one.
    bool written = false;
    std::string rejection, error;
    lastError_.clear();
    if (!SaveCheckedLevel(edit_.doc(), paths_, written, rejection, error)) {
        lastError_ = "Cannot save: " + error;
        SetStatus(lastError_);
        return false;
    }
    if (!written) {
        SetStatus("Saved the source " + paths_.txt + " only: the game would reject this level (" +
                  rejection + ")");
        return false; // still unsaved as a level file
    }
    edit_.MarkSaved();
    SetStatus("Saved " + paths_.dat + " and " + paths_.txt);
    return true;
}

bool EditApp::SaveAs(const std::string& path) {
    const LevelPaths previous = paths_;
    const bool wasUntitled = untitled_;
    paths_ = PathsForLevel(path, assetsDir_);
    untitled_ = false;
    const bool saved = Save();
    if (!saved && !lastError_.empty()) {
        paths_ = previous; // a failed write keeps the old name
        untitled_ = wasUntitled;
    }
    return saved;
}

void EditApp::AskThen(Pending action) {
    pending_ = action;
    if (edit_.modified()) {
        askSave_ = true;
        return;
    }
    DoPending();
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

void EditApp::NewLevel() {
    playing_ = false;
    edit_.Reset(NewLevelDocument());
    untitled_ = true;
    paths_ = {};
    selection_ = {};
    camera_ = {2 * kTileUnits + kTileUnits / 2, 2 * kTileUnits + kTileUnits / 2, 0};
    SetStatus("New level");
}

void EditApp::OpenPath(const std::string& path) {
    const LevelPaths paths = PathsForLevel(path, assetsDir_);
    LevelDocument doc;
    std::string error;
    switch (OpenLevel(paths, doc, error)) {
    case OpenResult::Failed:
        lastError_ = "Cannot open " + path + ": " + error;
        SetStatus(lastError_);
        return;
    case OpenResult::New:
        edit_.Reset(NewLevelDocument());
        SetStatus("New level " + paths.dat);
        break;
    case OpenResult::Opened:
        edit_.Reset(doc);
        SetStatus("Opened " + (std::filesystem::exists(paths.dat) ? paths.dat : paths.txt));
        break;
    }
    playing_ = false;
    paths_ = paths;
    untitled_ = false;
    selection_ = {};
    const LevelDocument& d = edit_.doc();
    camera_ = {d.startX * kTileUnits + kTileUnits / 2, d.startY * kTileUnits + kTileUnits / 2,
               d.startAngle};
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
    // The game runs from this directory, so portals and sounds find assets/ as usual.
    if (!StartPlayTest(live_.program(), file, playTest_, error)) {
        SetStatus(error);
        std::filesystem::remove_all(playTestDir_);
        return;
    }
    playTestRunning_ = true;
    SetStatus("Play-test started (Esc in its window ends it)");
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
    // Back to editing: the editor takes the keyboard again.
    if (!quit_) {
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
