// SPDX-License-Identifier: MIT
// The editor's frame: pick up answers of the live view, step a playing scene, move
// the camera while its keys are held, run the checks after every change, and draw the
// interface only when something changed.
#include "edit_app.h"
#include "edit_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/facing_tile.h"
#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "imgui_internal.h"
#include "model/present_mode.h"
#include "render/frame.h"
#include "world/texture_bank.h"
#include "world/textures.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(16); // one game frame
constexpr int kIdleWaitMs = 250;                      // looks at the children this often while idle
constexpr uint32_t kAnswerWaitMs = 50;
// ImGui settles hover, focus and sizes within a few frames: after an event the interface
// is built again while a build changes what is drawn, up to this many times.
constexpr int kSettleFrames = 4;
constexpr int kDefaultRefreshHz = 60;
constexpr int32_t kWalkStep = 3; // the viewer's steps per frame, in world units
constexpr int32_t kRunStep = 6;
constexpr int32_t kTurnStep = 4; // angle units per frame
constexpr double kAngleToRadians = 3.14159265358979323846 * 2.0 / 512.0;

// Asks the renderer (and, for OpenGL, its driver, whose context SDL has made current)
// whether the window's back buffer survives being shown.
bool RendererKeepsBackBuffer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    const std::string name = info.name;
    std::string glRenderer;
    if (name == "opengl" || name == "opengles2") {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01; // GL_RENDERER
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
        if (text != nullptr) glRenderer = reinterpret_cast<const char*>(text);
    }
    return KeepsBackBuffer(name, glRenderer);
}

} // namespace

EditApp::EditApp(SDL_Window* window, SDL_Renderer* renderer, std::string program)
    : window_(window), renderer_(renderer), live_(std::move(program)) {
    keepsBackBuffer_ = RendererKeepsBackBuffer(renderer_);
    frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    RefreshPictures();
    RegisterLayoutSettings(&panelSizes_);
    lastMove_ = Clock::now();
    nextPresent_ = lastMove_;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int hz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : kDefaultRefreshHz;
    refreshPeriod_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
    if (const char* log = std::getenv("TARUK_EDIT_LATENCY_LOG"); log != nullptr && *log) {
        latencyLog_ = std::fopen(log, "a");
    }
}

EditApp::~EditApp() {
    ReapPlayTest(false);
    if (latencyLog_) std::fclose(latencyLog_);
    if (frameTexture_) SDL_DestroyTexture(frameTexture_);
    for (SDL_Texture* t : pictures_.walls) {
        if (t) SDL_DestroyTexture(t);
    }
    for (SDL_Texture* t : pictures_.sprites) {
        if (t) SDL_DestroyTexture(t);
    }
    if (pictures_.portal) SDL_DestroyTexture(pictures_.portal);
    if (pictures_.atlas) SDL_DestroyTexture(pictures_.atlas);
    if (canvas_) SDL_DestroyTexture(canvas_);
}

void EditApp::OpenArgument(const std::string& argument) {
    if (argument.empty()) {
        NewLevel();
        // The start screen: a new level, or one of the last ones.
        recent_ = ReadRecentFiles();
        untitledRecoveries_ = FindUntitledRecoveries();
        question_ = Question::Start;
    } else {
        OpenPath(argument);
    }
    const LevelDocument& d = edit_.doc();
    camera_ = {d.startX * kTileUnits + kTileUnits / 2, d.startY * kTileUnits + kTileUnits / 2,
               d.startAngle};
    live_.Start();
    SendRequest();
}

void EditApp::SetStatus(std::string text) {
    status_ = std::move(text);
}

void EditApp::Select(const EditTarget& target, bool reveal) {
    selection_ = target;
    // Written on every call, so a selection with reveal false also cancels a scroll that is still
    // pending.
    scrollToSelection_ = reveal;
    // The record tabs follow what was selected; the map shows tiles, sprites, portals
    // and the start pose highlighted whatever the tab.
    if (target.kind == EditTarget::Event || target.kind == EditTarget::Message) {
        showTab_ = RecordTab::Scene;
    } else if (target.kind == EditTarget::Sprite || target.kind == EditTarget::Portal ||
               target.kind == EditTarget::Start || target.kind == EditTarget::Header) {
        showTab_ = RecordTab::Records;
    }
}

void EditApp::UpdateTitle() {
    std::string title = "taruk-edit - " + (untitled_ ? std::string("untitled") : paths_.dat);
    if (edit_.modified()) title += " *";
    // Frame calls this on every pass; comparing with the last title keeps SDL from being called
    // when nothing has changed.
    if (title != title_) {
        title_ = title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

void EditApp::RefreshPictures() {
    damage_.Invalidate(); // new textures may reuse the old ones' addresses
    auto bank = std::make_unique<TextureBank>();
    GenerateTextures(*bank);
    if (packLoaded_ &&
        packTexels_.size() == static_cast<size_t>(kTextureSlots) * kTexelsPerTexture) {
        std::memcpy(bank->slots, packTexels_.data(), sizeof bank->slots);
    }
    auto make = [&](const uint32_t* texels, bool keyed, SDL_Texture*& out) {
        if (out) SDL_DestroyTexture(out);
        std::vector<uint32_t> argb(kTexelsPerTexture);
        for (int32_t i = 0; i < kTexelsPerTexture; ++i) {
            const uint32_t t = texels[i] & 0xFFFFFF;
            argb[i] = keyed && t == kTransparentKey ? 0 : (0xFF000000u | t);
        }
        out = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                kTextureSize, kTextureSize);
        SDL_UpdateTexture(out, nullptr, argb.data(), kTextureSize * 4);
        SDL_SetTextureBlendMode(out, keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    };
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        make(bank->slots[s], false, pictures_.walls[s]);
        make(bank->slots[s], true, pictures_.sprites[s]);
    }
    make(bank->portalTexture, false, pictures_.portal);

    const int32_t atlasWidth = kAtlasColumns * kTextureSize;
    std::vector<uint32_t> atlas(static_cast<size_t>(atlasWidth) * kAtlasRows * kTextureSize, 0);
    auto place = [&](int32_t cell, const uint32_t* texels, bool keyed) {
        const int32_t x0 = cell % kAtlasColumns * kTextureSize;
        const int32_t y0 = cell / kAtlasColumns * kTextureSize;
        for (int32_t y = 0; y < kTextureSize; ++y) {
            for (int32_t x = 0; x < kTextureSize; ++x) {
                const uint32_t t =
                    texels != nullptr ? texels[y * kTextureSize + x] & 0xFFFFFF : 0xFFFFFF;
                atlas[static_cast<size_t>(y0 + y) * atlasWidth + x0 + x] =
                    keyed && t == kTransparentKey ? 0 : (0xFF000000u | t);
            }
        }
    };
    for (int32_t s = 0; s < kTextureSlots; ++s) {
        place(s, bank->slots[s], false);
        place(kAtlasSprites + s, bank->slots[s], true);
    }
    place(kAtlasPortal, bank->portalTexture, false);
    place(kAtlasWhite, nullptr, false);
    if (pictures_.atlas) SDL_DestroyTexture(pictures_.atlas);
    pictures_.atlas =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, atlasWidth,
                          kAtlasRows * kTextureSize);
    SDL_UpdateTexture(pictures_.atlas, nullptr, atlas.data(), atlasWidth * 4);
    SDL_SetTextureBlendMode(pictures_.atlas, SDL_BLENDMODE_BLEND);
}

void EditApp::UseDoorAhead() {
    if (!angleTables_) {
        angleTables_ = std::make_unique<AngleTables>();
        BuildAngleTables(*angleTables_);
    }
    // The viewer's own reach and facing tile, so E acts here as it does in the game.
    const FacingTile t = FindFacingTile(Camera{camera_.x, camera_.y, camera_.angle}, *angleTables_);
    if (!InsideMap(t.column, t.row)) return;
    const int32_t index = TileIndex(t.column, t.row);
    const uint8_t code = edit_.doc().tiles[index];
    if (code != TileDoorClosed && code != TileDoorOpen) {
        SetStatus("E: no door ahead of the 3D camera");
        return;
    }
    viewDoors_[index] = !viewDoors_[index];
    const bool open = (code == TileDoorClosed) == viewDoors_[index];
    SetStatus(std::string("The door ahead is ") + (open ? "open" : "closed") +
              " in the 3D view (the level is unchanged)");
    requestDirty_ = true;
}

void EditApp::SendRequest() {
    const LevelDocument& d = edit_.doc();
    LiveRequest r;
    std::memcpy(r.tiles, d.tiles, sizeof r.tiles);
    if (viewDoorsLevel_ != paths_.dat) {
        viewDoorsLevel_ = paths_.dat;
        viewDoors_.fill(false);
    }
    for (int32_t i = 0; i < kTileCount; ++i) {
        if (!viewDoors_[i]) continue;
        if (r.tiles[i] == TileDoorClosed) {
            r.tiles[i] = TileDoorOpen;
        } else if (r.tiles[i] == TileDoorOpen) {
            r.tiles[i] = TileDoorClosed;
        }
    }
    r.ceiling = d.ceilingColour;
    r.floor = d.floorColour;
    if (d.version == 1) {
        for (SpriteRecord s : d.sprites) {
            s.x >>= 16; // version 1 stores Fixed16 positions
            s.y >>= 16;
            r.sprites.push_back(s);
        }
    } else {
        r.sprites = d.sprites;
    }
    SceneView scene;
    bool overlay = false;
    if (SceneInView(scene, overlay)) {
        r.x = scene.x;
        r.y = scene.y;
        r.angle = scene.angle;
        r.overlay = overlay;
        r.caption = scene.caption;
        r.fade = scene.fade;
    } else {
        r.x = camera_.x;
        r.y = camera_.y;
        r.angle = camera_.angle;
    }
    r.tag = edit_.revision();
    live_.Request(r);
    sentRevision_ = edit_.revision();
    requestDirty_ = false;
}

bool EditApp::Animating() const {
    return playing_ || cameraKeysHeld_ || live_.waiting() || redrawFrames_ > 0;
}

int EditApp::WaitMs() const {
    if (redrawFrames_ > 0) {
        // Until the next display refresh, so that what comes in meanwhile goes into one frame.
        const auto left = nextPresent_ - Clock::now();
        if (left <= Clock::duration::zero()) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    if (playing_ || cameraKeysHeld_) return 4;
    if (live_.waiting()) return 1;
    return kIdleWaitMs;
}

void EditApp::HandleEvent(const SDL_Event& event) {
    redrawFrames_ = std::max(redrawFrames_, 1);
    settleFrames_ = 0;
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_SHOWN ||
                                          event.window.event == SDL_WINDOWEVENT_RESTORED)) {
        damage_.Invalidate();
    }
    if (event.type == SDL_QUIT) AskThen(Pending::Quit);
    if (event.type == SDL_KEYDOWN) HandleShortcuts(event.key);
    if (event.type == SDL_MOUSEBUTTONDOWN && latencyLog_) {
        // Timed from when SDL queued the press, which may be a little before now.
        const uint64_t now = SDL_GetPerformanceCounter();
        const uint64_t queuedMs = SDL_GetTicks() - event.button.timestamp;
        pressCounter_ = now - std::min(now, queuedMs * SDL_GetPerformanceFrequency() / 1000);
        pressRevision_ = edit_.revision();
        pressPending_ = true;
    }
    // The mouse as its events last placed it (see Frame).
    if (event.type == SDL_MOUSEMOTION) {
        mouseX_ = static_cast<float>(event.motion.x);
        mouseY_ = static_cast<float>(event.motion.y);
        mouseInside_ = true;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
        mouseInside_ = false;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        AskThen(Pending::Quit);
    }
}

bool EditApp::Frame() {
    const Clock::time_point now = Clock::now();
    if (playing_ && now >= nextTick_) {
        nextTick_ += kTick;
        if (now > nextTick_ + kTick * 10) nextTick_ = now + kTick; // after a stall
        if (!playback_.Step()) {
            playing_ = false;
            const int32_t portal = playback_.view().portal;
            SetStatus(portal >= 0 ? "The scene has ended through portal " + std::to_string(portal)
                                  : std::string("The scene has ended"));
        } else {
            playView_ = playback_.view();
        }
        requestDirty_ = true;
        redrawFrames_ = std::max(redrawFrames_, 1);
    }

    // Camera keys act while the 3D view has the focus, one viewer step per 16 ms.
    if (cameraKeysHeld_ && now - lastMove_ >= kTick) {
        lastMove_ = now;
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        const bool run = keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
        const int32_t step = run ? kRunStep : kWalkStep;
        int32_t forward = 0, side = 0, turn = 0;
        if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) forward += 1;
        if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) forward -= 1;
        if (keys[SDL_SCANCODE_D]) side += 1;
        if (keys[SDL_SCANCODE_A]) side -= 1;
        if (keys[SDL_SCANCODE_RIGHT]) turn += 1;
        if (keys[SDL_SCANCODE_LEFT]) turn -= 1;
        if (forward || side || turn) {
            camera_.angle = (camera_.angle + turn * kTurnStep) & 511;
            const double a = camera_.angle * kAngleToRadians;
            const double dx = std::cos(a) * forward - std::sin(a) * side;
            const double dy = std::sin(a) * forward + std::cos(a) * side;
            camera_.x =
                std::clamp(camera_.x + static_cast<int32_t>(std::lround(dx * step)), 0, 2047);
            camera_.y =
                std::clamp(camera_.y + static_cast<int32_t>(std::lround(dy * step)), 0, 2047);
            requestDirty_ = true;
            redrawFrames_ = std::max(redrawFrames_, 1);
        }
    }

    LookAtDestinations(now);
    if (edit_.revision() != checkedRevision_) {
        checkedRevision_ = edit_.revision();
        problems_ = CheckLevelDocument(edit_.doc(), Checks());
        requestDirty_ = true;
    }
    if (requestDirty_ || edit_.revision() != sentRevision_) SendRequest();
    // Unsaved work goes to the recovery file a moment after it was done.
    session_.Autosave(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    ReapPlayTest(false);
    PollWorld(now);
    UpdateTitle();

    // A frame takes the program well under a millisecond: waiting for it here puts an
    // edit into the 3D view in the very next frame the editor draws.
    PollLiveView();
    if (live_.status() != shownStatus_) {
        shownStatus_ = live_.status();
        redrawFrames_ = std::max(redrawFrames_, 1);
    }

    if (redrawFrames_ > 0 && now >= nextPresent_) {
        --redrawFrames_;
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // While a button is held the backend may read a stale pointer position (it asks
        // for the global one under a mouse capture); the motion events are always right.
        if (mouseInside_) ImGui::GetIO().MousePos = {mouseX_, mouseY_};
        ImGui::NewFrame();
        DrawMenu();
        DrawToolsPanel();
        DrawMap();
        DrawLiveView();
        DrawRecords();
        DrawWorld();
        const bool held = DrawSplitters(layout_, panelSizes_);
        if (splitterHeld_ && !held) {
            // Kept at once: the editor may draw nothing for a long while after.
            SaveEditorSettings(true);
        } else {
            SaveEditorSettings(false); // whatever ImGui's own timer has marked to keep
        }
        splitterHeld_ = held;
        DrawHelp();
        DrawModals();
        DrawArrivalPopup();
        ImGui::Render();
        // An edit made in this pass goes to the 3D view at once, and its answer (well under
        // a millisecond away) into this very frame: the texture is read when it is drawn.
        if (edit_.revision() != sentRevision_) {
            SendRequest();
            PollLiveView();
        }
        PresentIfChanged(now);
    }
    return !quit_;
}

void EditApp::PollLiveView() {
    if (!live_.Poll(live_.status() == LiveView::Status::Running ? kAnswerWaitMs : 0)) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture_, nullptr, &pixels, &pitch) == 0) {
        for (int32_t row = 0; row < kScreenHeight; ++row) {
            std::memcpy(static_cast<uint8_t*>(pixels) + row * pitch,
                        live_.frame().data() + row * kScreenWidth, kScreenWidth * 4);
        }
        SDL_UnlockTexture(frameTexture_);
    }
    liveChanged_ = true;
    redrawFrames_ = std::max(redrawFrames_, 1);
}

void EditApp::PresentIfChanged(Clock::time_point now) {
    ImDrawData& data = *ImGui::GetDrawData();
    const DamageRect damage = damage_.Compare(data, liveChanged_ ? frameTexture_ : nullptr);
    liveChanged_ = false;
    // A build that changed what it drew may not be the settled picture yet (a tooltip
    // sizes itself in the frame after it appears): one more look.
    if (!damage.empty() && settleFrames_ < kSettleFrames) {
        ++settleFrames_;
        redrawFrames_ = std::max(redrawFrames_, 1);
    }
    if (damage.empty()) return;
    // The window is drawn into a picture of its own, where only the damaged part is drawn
    // again, and then copied whole to the screen.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (canvas_ != nullptr && (canvasWidth_ != width || canvasHeight_ != height)) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
    DamageRect area = damage;
    if (canvas_ == nullptr && SDL_RenderTargetSupported(renderer_)) {
        canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
        canvasWidth_ = width;
        canvasHeight_ = height;
        canvasFresh_ = true;
        area = {0, 0, data.DisplaySize.x, data.DisplaySize.y};
    }
    if (canvas_ != nullptr) {
        SDL_SetRenderTarget(renderer_, canvas_);
        FrameDamage::ClipTo(data, area);
    }
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const SDL_Rect clear = {static_cast<int>(area.x0 * sx), static_cast<int>(area.y0 * sy),
                            static_cast<int>(std::ceil((area.x1 - area.x0) * sx)),
                            static_cast<int>(std::ceil((area.y1 - area.y0) * sy))};
    SDL_SetRenderDrawColor(renderer_, 24, 24, 28, 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, canvas_ != nullptr ? &clear : nullptr);
    ImGui_ImplSDLRenderer_RenderDrawData(&data);
    if (canvas_ != nullptr) {
        SDL_SetRenderTarget(renderer_, nullptr);
        // Where the back buffer keeps the last picture only the changed part is copied:
        // with software OpenGL the whole window's copy is most of a hover's cost.
        const bool whole = !keepsBackBuffer_ || canvasFresh_;
        SDL_RenderCopy(renderer_, canvas_, whole ? nullptr : &clear, whole ? nullptr : &clear);
        canvasFresh_ = false;
    }
    SDL_RenderPresent(renderer_);
    nextPresent_ = now + refreshPeriod_;
    NoteShownFrame();
}

void EditApp::NoteShownFrame() {
    if (!pressPending_ || live_.frameTag() <= pressRevision_) return;
    pressPending_ = false;
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - pressCounter_) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    std::fprintf(latencyLog_, "%.2f\n", ms);
    std::fflush(latencyLog_);
}
