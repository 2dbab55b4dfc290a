// SPDX-License-Identifier: MIT
// The editor's window state: the level being edited, the map view and its tools, the
// live 3D view, scene playback, the pictures of the tiles, and the questions asked
// before anything unsaved would be lost. Panels live in their own files.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "edit_layout.h"
#include "frame_damage.h"
#include "live_view.h"
#include "model/level_checks.h"
#include "model/level_edit.h"
#include "model/level_files.h"
#include "model/level_session.h"
#include "model/recovery_file.h"
#include "model/scene_playback.h"
#include "portal_tool.h"
#include "render/angle_tables.h"
#include "scene_timeline.h"
#include "select_tool.h"
#include "world_panel.h"

enum class Tool : uint8_t {
    Pencil,
    Rect,
    Line,
    Fill,
    Pick,
    Erase,
    Records,
    Sprite,
    Camera,
    Start,
    Select,
};

// What waits for the answer to "save the changes?".
enum class Pending : uint8_t { None, Quit, New, Open };

// The questions that stand in front of the editing, one at a time.
enum class Question : uint8_t {
    None,
    Start,    // started without a level: new, open, or a recent one
    Which,    // the level file is newer than its source and differs: which to open
    Recovery, // unsaved work of this level was recovered: restore, compare or discard
};

// A tab of the records panel to bring to the front.
enum class RecordTab : uint8_t { None, Scene, Records };

struct EditCamera {
    int32_t x = 160, y = 160, angle = 0;
};

struct TilePictures {
    SDL_Texture* walls[16] = {};   // opaque, as the slot is drawn on walls
    SDL_Texture* sprites[16] = {}; // the transparent key cut out, as sprites are drawn
    SDL_Texture* portal = nullptr;
    // All of the above and a white cell in one texture, so that the map's 1024 tiles
    // go to the renderer as one draw rather than one per change of picture.
    SDL_Texture* atlas = nullptr;
};

// The cells of TilePictures::atlas: walls 0-15, sprites 16-31, the portal, white.
constexpr int32_t kAtlasColumns = 8, kAtlasRows = 5;
constexpr int32_t kAtlasSprites = 16, kAtlasPortal = 32, kAtlasWhite = 33;
struct AtlasCell {
    ImVec2 uv0, uv1;
};
inline AtlasCell AtlasCellOf(int32_t index) {
    const float w = 1.0f / kAtlasColumns, h = 1.0f / kAtlasRows;
    const int32_t column = index % kAtlasColumns, row = index / kAtlasColumns;
    const float u = static_cast<float>(column) * w;
    const float v = static_cast<float>(row) * h;
    return {{u, v}, {u + w, v + h}};
}

// One EditApp lives for the whole program, so its fields stay grouped by what they serve
// rather than packed by size.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
class EditApp {
public:
    EditApp(SDL_Window* window, SDL_Renderer* renderer, std::string program);
    ~EditApp();

    // LEVEL from the command line; empty for a new untitled level.
    void OpenArgument(const std::string& argument);
    // One pass of the user interface. Returns false when the editor should end.
    bool Frame();
    // True while something moves on its own (held camera keys, a scene playing, a
    // frame on its way), so the loop should not sleep long.
    bool Animating() const;
    // Milliseconds the loop may wait for events before it must look again.
    int WaitMs() const;
    void HandleEvent(const SDL_Event& event);
    bool quitRequested() const { return quit_; }

    // Panels (panels.cpp, map_panel.cpp).
    void DrawMenu();
    void DrawMenuBar();
    void DrawToolsPanel();
    void DrawMap();
    void Cell(ImDrawList* draw, int32_t cell, ImVec2 a, ImVec2 b,
              ImU32 colour = IM_COL32_WHITE) const;
    void DrawLiveView();
    void DrawRecords();
    void DrawChecks();
    void DrawScene();
    void DrawLevelPanel();
    void DrawModals();
    void DrawHelp(); // help_panel.cpp
    bool showShortcuts_ = false;
    bool showSceneHelp_ = false;
    void DrawQuestions();
    void DrawStatusLine();
    void HandleShortcuts(const SDL_KeyboardEvent& key);
    void DeleteSelection();

    // Files (edit_files.cpp).
    bool Save();
    bool SaveAs(const std::string& path);
    void AskThen(Pending action);
    void DoPending();
    // Opens what the user named; `pick` answers the question which file to open.
    void OpenPath(const std::string& path, OpenPick pick = OpenPick::Auto);
    void NewLevel();
    // The folder of the level just opened or saved under a new name becomes the one its
    // destinations, sounds and pack are looked up in (untitled: assets/ of the working
    // folder, or that of the last level, which a new level most likely joins).
    void FollowLevelFolder();
    void OfferRecovery();
    void RestoreRecovery();
    void DiscardChanges(); // the user gave the unsaved changes up
    void PlayTest();
    void ReapPlayTest(bool wait);
    bool LoadPack(const std::string& path);
    void UnloadPack();

    void SetStatus(std::string text);
    // `reveal` brings the entry into view in its list (not for a click in that list).
    void Select(const EditTarget& target, bool reveal = true);
    void UpdateTitle();
    void RefreshPictures();
    void SendRequest();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    LevelSession session_;
    LevelEdit& edit_ = session_.edit;
    const LevelPaths& paths_ = session_.paths;
    const bool& untitled_ = session_.untitled;
    Question question_ = Question::None;
    std::string whichPath_;                 // the level the Which question is about
    OpenedLevel whichAsk_;                  // its dates and why
    FoundRecovery recovery_;                // the work the Recovery question offers
    std::vector<std::string> recoveryDiff_; // shown after Compare
    bool showRecoveryDiff_ = false;
    std::vector<std::string> recent_;
    std::vector<FoundRecovery> untitledRecoveries_; // new levels a crash left unsaved
    bool closeMenus_ = false;                       // Escape closes an open menu
    const char* shownQuestion_ = nullptr;
    std::string assetsDir_ = "assets"; // the open level's folder (LevelFolderOf)

    uint64_t checkedRevision_ = ~0ull;
    std::vector<LevelProblem> problems_;
    bool packLoaded_ = false;
    std::string packPath_;
    std::vector<uint32_t> packTexels_;

    LiveView live_;
    SDL_Texture* frameTexture_ = nullptr;
    LiveView::Status shownStatus_ = LiveView::Status::Starting;
    EditCamera camera_;
    // Doors the 3D view shows opened or closed with E, the level itself unchanged; they
    // belong to the level they were used in.
    void UseDoorAhead();
    std::unique_ptr<AngleTables> angleTables_;
    std::array<bool, kTileCount> viewDoors_{};
    std::string viewDoorsLevel_;
    uint64_t sentRevision_ = ~0ull;
    bool requestDirty_ = true;
    bool cameraKeysHeld_ = false;
    std::chrono::steady_clock::time_point lastMove_;

    TilePictures pictures_;

    Tool tool_ = Tool::Pencil;
    uint8_t paletteCode_ = 1;
    int32_t brush_ = 1;        // the pencil's and the eraser's square, 1..5 tiles
    uint32_t spriteSlot_ = 10; // the sprite tool's picture
    float spriteScale_ = 1.0f; // and its size
    void DrawSpritePalette();
    void DrawTilePalette();
    void SpriteToolInput(bool pressed, bool held, bool released, float wx, float wy);
    bool rectFilled_ = true;
    bool showGrid_ = true;
    float zoom_ = 1.0f;
    float panX_ = 0, panY_ = 0;
    bool dragging_ = false;
    int32_t dragStartColumn_ = 0, dragStartRow_ = 0;
    int32_t dragColumn_ = 0, dragRow_ = 0;
    int32_t dragSprite_ = -1;
    EditTarget selection_;
    SelectState select_; // the select tool's rectangle, floating stamp and clipboard
    RecordTab showTab_ = RecordTab::None;
    bool scrollToSelection_ = false; // the lists bring the selected entry into view
    EditLayout layout_;
    PanelSizes panelSizes_; // as the splitters left them, kept in edit.ini
    bool splitterHeld_ = false;
    bool mapHovered_ = false;
    bool liveFocused_ = false;
    int32_t eventCursor_ = -1;

    ScenePlayback playback_;
    bool playing_ = false;
    SceneView playView_;
    std::chrono::steady_clock::time_point nextTick_;

    std::string status_;
    std::string title_;
    bool quit_ = false;
    Pending pending_ = Pending::None;
    bool askOpen_ = false;
    bool askSaveAs_ = false;
    bool askPack_ = false;
    bool askSave_ = false;
    std::string pathInput_;
    std::string openTarget_;
    std::string lastError_;

    ChildProcess playTest_; // the game of the play-test, while playTestRunning_
    bool playTestRunning_ = false;
    std::string playTestDir_;
    // The loop builds the interface while redrawFrames_ > 0 and shows what it built only
    // when it differs from what is on the screen, at most once a display refresh.
    void PresentIfChanged(std::chrono::steady_clock::time_point now);
    void PollLiveView(); // a new 3D frame goes into its texture
    int redrawFrames_ = 2;
    int settleFrames_ = 0;     // builds in a row that changed what they drew
    bool liveChanged_ = false; // a new 3D frame is in its texture
    FrameDamage damage_;
    SDL_Texture* canvas_ = nullptr; // the window's picture, drawn where it changed
    bool canvasFresh_ = false;      // just made: the window gets all of it
    bool keepsBackBuffer_ = false;  // the window's back buffer holds the last picture shown
    int canvasWidth_ = 0, canvasHeight_ = 0;
    std::chrono::steady_clock::time_point nextPresent_;
    std::chrono::steady_clock::duration refreshPeriod_ = std::chrono::microseconds(16667);
    bool widgetGesture_ = false; // a widget held down collects its edits in one step
    float mouseX_ = 0, mouseY_ = 0;
    bool mouseInside_ = false;

    // With TARUK_EDIT_LATENCY_LOG set, each press that changes the level writes the
    // milliseconds until a shown 3D frame has the change (scripts/bench-edit-hover.sh).
    void NoteShownFrame();
    std::FILE* latencyLog_ = nullptr;
    bool pressPending_ = false;
    uint64_t pressCounter_ = 0; // SDL_GetPerformanceCounter() of the press
    uint64_t pressRevision_ = 0;

    // The World panel (world_panel.cpp): the levels of the open level's folder and their
    // portals; a double-click opens a level, or follows a portal to its arrival.
    void PollWorld(std::chrono::steady_clock::time_point now); // every frame, drawn or not
    void DrawWorld();
    void DrawWorldGraph(float height);
    void DrawWorldList();
    void FollowWorldJump(const WorldJump& jump);
    void SettleWorldJump();
    void ArriveInWorld(const WorldJump& jump);
    // The map's part: scrolling the arrival into view, and its highlight.
    void CentreWorldArrival(ImVec2 avail, float fit);
    void DrawWorldArrival(ImDrawList* draw, ImVec2 origin, float tile) const;
    bool showWorld_ = false;
    WorldPanelState world_;
    // Portals dragged on the map and moved by their tile field (portal_tool.cpp); their
    // arrival picked on the destination's map (arrival_popup.cpp); the destination levels
    // behind the live checks, looked at again once a second.
    CheckContext Checks();
    void LookAtDestinations(std::chrono::steady_clock::time_point now);
    bool PortalDragInput(const MapPointer& at, ImDrawList* draw, ImVec2 origin, float tile);
    void MovePortalTo(int32_t portal, int32_t column, int32_t row);
    void OpenArrivalPopup(int32_t portal);
    void DrawArrivalPopup();
    bool DrawArrivalChoice();
    void DrawArrivalMap();
    void PickArrivalTile(int32_t column, int32_t row);
    void ReadArrivalPick();
    PortalRecord PickedArrival() const;
    PortalDrag portalDrag_;
    ArrivalPick arrival_;
    DestinationLevels destinations_;
    std::chrono::steady_clock::time_point nextDestinationLook_{};
    // The scene timeline under the scene table, the scene's camera path on the map and
    // the 3D view at the timeline's cursor (scene_timeline.cpp).
    void DrawSceneTimeline();
    void DrawSceneMessages();     // scene_panel.cpp
    float TimelineHeight() const; // the height it takes in the scene tab
    void DrawTimelineButtons();   // at the right of the tab bar above it
    void TimelineInput(bool pressed, bool active, int32_t under, int64_t mouseTick);
    void TimelineWheel(ImVec2 origin, float visible);
    void DrawScenePath(ImDrawList* draw, ImVec2 origin, float tile);
    // The scene the 3D view shows (Play scene, or the timeline at its cursor); false when
    // it shows the editor's camera. `overlay`: the bars and caption of a running scene.
    bool SceneInView(SceneView& view, bool& overlay);
    EditCamera ConePose(); // the camera the 3D view shows, for the map's view cone
    void ShowCursorInView(uint32_t tick);
    void PlayFromCursor();
    const SceneRun& TimelineRun();
    TimelineState timeline_;
};
