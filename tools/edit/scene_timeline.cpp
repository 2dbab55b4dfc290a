// SPDX-License-Identifier: MIT
// The scene timeline under the scene table: a ruler in ticks (the wheel zooms, Shift and
// the wheel or a right-button drag scroll), every event at its tick, dragged along the
// ruler to change it, a cursor whose tick the 3D view shows as the viewer would, play
// from the cursor, and the scene's camera path drawn on the map.
#include "scene_timeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "edit_app.h"
#include "model/caption_text.h"
#include "panel_widgets.h"
#include "world/scene_script.h"

using namespace edit_panels;

namespace {

constexpr float kRulerHeight = 18;
constexpr float kLaneHeight = 17;
constexpr int kLanes = 3;    // what the timeline asks of the tab's height
constexpr int kMaxLanes = 6; // what it takes where there is room
const ImVec2 kChildPadding = {4, 2};
constexpr float kScrollbarSize = 10;
constexpr float kNarrowMark = 6;            // an event without room for its label
constexpr float kMinPixelsPerTick = 0.004f; // 65535 ticks in about 260 pixels
constexpr float kMaxPixelsPerTick = 24;
constexpr float kMaxRulerWidth = 4e6f; // pixels: floats stay exact to the pixel
constexpr float kZoomStep = 1.25f;
constexpr float kMajorSpacing = 70;                       // pixels between numbered marks at least
constexpr auto kPlayTick = std::chrono::milliseconds(16); // one viewer frame
constexpr double kSecondsPerTick = 0.016;
const ImU32 kCursorColour = IM_COL32(255, 170, 40, 255);
const ImU32 kEndedColour = IM_COL32(0, 0, 0, 110);
const ImU32 kPathColour = IM_COL32(80, 220, 255, 220);
const ImU32 kSelectColour = IM_COL32(255, 220, 0, 255);

ImU32 OpColour(uint8_t op) {
    switch (op) {
    case OpEnd: return IM_COL32(230, 70, 70, 255);
    case OpWait: return IM_COL32(150, 150, 150, 255);
    case OpMove: return IM_COL32(60, 180, 230, 255);
    case OpTurn: return IM_COL32(70, 200, 170, 255);
    case OpCaption: return IM_COL32(220, 200, 90, 255);
    case OpHideCaption: return IM_COL32(170, 150, 80, 255);
    case OpSound: return IM_COL32(190, 120, 230, 255);
    case OpFade: return IM_COL32(120, 120, 200, 255);
    case OpPortal: return IM_COL32(220, 80, 255, 255);
    default: return IM_COL32(255, 60, 60, 255);
    }
}

// The opcode and its main argument, as short as the ruler needs.
std::string ShortLabel(const SceneEvent& e) {
    char text[32];
    switch (e.opcode) {
    case OpWait: std::snprintf(text, sizeof text, "wait %u", e.p1); break;
    case OpCaption: std::snprintf(text, sizeof text, "cap %u", e.p1); break;
    case OpHideCaption: return "hide";
    case OpSound:
        if (e.p1 == kStopSound) return "sound off";
        std::snprintf(text, sizeof text, "snd %u", e.p1);
        break;
    case OpFade: std::snprintf(text, sizeof text, "fade %u", e.p1); break;
    case OpPortal: std::snprintf(text, sizeof text, "portal %u", e.p1); break;
    default: return e.opcode < kOpCount ? kOpNames[e.opcode] : "?";
    }
    return text;
}

std::string SlotText(const LevelDocument& d, uint32_t slot) {
    if (slot >= d.messages.size()) return "(no such message)";
    std::string quoted = "\"";
    quoted += CaptionToUtf8(MessageBytes(d.messages[slot]));
    quoted += '"';
    return quoted;
}

// The event's arguments in words, and when it runs.
std::string Describe(const LevelDocument& d, size_t k, int64_t ranAt) {
    const SceneEvent& e = d.events[k];
    char text[160];
    switch (e.opcode) {
    case OpWait: std::snprintf(text, sizeof text, "wait %u ticks", e.p1); break;
    case OpMove:
        std::snprintf(text, sizeof text, "move the camera to (%u, %u) in %u ticks", e.p1, e.p2,
                      e.p3);
        break;
    case OpTurn:
        std::snprintf(text, sizeof text, "turn to angle %u in %u ticks", e.p1, e.p2);
        break;
    case OpCaption:
        if (e.p2 == 0) {
            std::snprintf(text, sizeof text, "caption %u until hidden", e.p1);
        } else {
            std::snprintf(text, sizeof text, "caption %u for %u ticks", e.p1, e.p2);
        }
        break;
    case OpSound:
        if (e.p1 == kStopSound) {
            std::snprintf(text, sizeof text, "stop the sound");
        } else {
            std::snprintf(text, sizeof text, "sound %u%s", e.p1, e.flag ? ", looped" : "");
        }
        break;
    case OpFade: std::snprintf(text, sizeof text, "fade to %u in %u ticks", e.p1, e.p2); break;
    case OpPortal: std::snprintf(text, sizeof text, "end through portal %u", e.p1); break;
    default: std::snprintf(text, sizeof text, "%s", e.opcode < kOpCount ? kOpNames[e.opcode] : "?");
    }
    char head[48];
    std::snprintf(head, sizeof head, "event %zu at tick %u: ", k, e.tick);
    std::string s = head;
    s += text;
    if (e.opcode == OpCaption || (e.opcode == OpSound && e.p1 != kStopSound)) {
        s += '\n';
        s += SlotText(d, e.p1);
    }
    if (ranAt < 0) {
        s += "\nnever runs: the scene ends before it";
    } else if (ranAt > e.tick) {
        std::snprintf(head, sizeof head, "\nruns at tick %lld: ", static_cast<long long>(ranAt));
        s += head;
        s += "a wait holds it back";
    }
    s += "\ndrag along the ruler to change its tick";
    return s;
}

// The smallest of 1, 2, 5, 10, 20, 50... ticks that leaves room for a number.
uint32_t MajorStep(float pixelsPerTick) {
    for (uint32_t scale = 1; scale < 1000000; scale *= 10) {
        for (uint32_t s : {1u, 2u, 5u}) {
            if (static_cast<float>(s * scale) * pixelsPerTick >= kMajorSpacing) return s * scale;
        }
    }
    return 1000000;
}

void DrawRuler(ImDrawList* draw, ImVec2 origin, float ppt, float x0, float x1, float height) {
    const uint32_t major = MajorStep(ppt);
    const uint32_t minor = major == 1 ? 0 : major / (major % 5 == 0 ? 5 : 2);
    const auto first = static_cast<uint32_t>(std::max(0.0f, (x0 - origin.x) / ppt));
    const auto last = static_cast<uint32_t>(std::max(0.0f, (x1 - origin.x) / ppt)) + 1;
    draw->AddRectFilled({x0, origin.y}, {x1, origin.y + kRulerHeight}, IM_COL32(40, 40, 48, 255));
    if (minor > 0 && static_cast<float>(minor) * ppt >= 6) {
        for (uint32_t t = first / minor * minor; t <= last; t += minor) {
            const float x = origin.x + static_cast<float>(t) * ppt;
            draw->AddLine({x, origin.y + kRulerHeight - 4}, {x, origin.y + kRulerHeight},
                          IM_COL32(150, 150, 160, 255));
        }
    }
    for (uint32_t t = first / major * major; t <= last; t += major) {
        const float x = origin.x + static_cast<float>(t) * ppt;
        draw->AddLine({x, origin.y + 2}, {x, origin.y + height}, IM_COL32(255, 255, 255, 40));
        const std::string n = std::to_string(t);
        draw->AddText({x + 3, origin.y + 2}, IM_COL32(210, 210, 220, 255), n.c_str());
    }
}

// Where the events of the ruler are drawn: each at its tick in the first lane free
// there; where none is, as a narrow mark without its label (zoom in to read it) in the
// lane that frees first.
struct EventBox {
    float tickX = 0; // where its tick is
    ImVec2 a, b;     // its label
    std::string label;
};
std::vector<EventBox> LayOutEvents(const LevelDocument& d, ImVec2 origin, float ppt, int lanes) {
    std::vector<EventBox> boxes;
    float laneEnd[kMaxLanes];
    std::fill(std::begin(laneEnd), std::end(laneEnd), -1e9f);
    for (const SceneEvent& e : d.events) {
        EventBox box;
        box.label = ShortLabel(e);
        box.tickX = origin.x + static_cast<float>(e.tick) * ppt;
        const float w = ImGui::CalcTextSize(box.label.c_str()).x + 8;
        int lane = 0;
        for (int l = 0; l < lanes; ++l) {
            if (laneEnd[l] <= box.tickX) {
                lane = l;
                break;
            }
            if (laneEnd[l] < laneEnd[lane]) lane = l;
        }
        const bool room = laneEnd[lane] <= box.tickX;
        if (!room) box.label.clear();
        const float right = box.tickX + (room ? w : kNarrowMark);
        laneEnd[lane] = std::max(laneEnd[lane], right + 2);
        const float y = origin.y + kRulerHeight + 2 + static_cast<float>(lane) * kLaneHeight;
        box.a = {box.tickX, y};
        box.b = {right, y + kLaneHeight - 3};
        boxes.push_back(box);
    }
    return boxes;
}

// The narrow marks first, so that the labels stay readable over them.
void DrawEvents(ImDrawList* draw, const LevelDocument& d, const SceneRun& run,
                const std::vector<EventBox>& boxes, float ppt, ImVec2 origin, int32_t selected) {
    for (size_t i = 0; i < boxes.size() * 2; ++i) {
        const size_t k = i % boxes.size();
        const EventBox& box = boxes[k];
        if (box.label.empty() != (i < boxes.size())) continue;
        const SceneEvent& e = d.events[k];
        const int64_t ranAt = k < run.eventTicks.size() ? run.eventTicks[k] : -1;
        const ImU32 colour = OpColour(e.opcode);
        const float mid = (box.a.y + box.b.y) / 2;
        // Held back by a wait: a line on to where it runs.
        if (ranAt > e.tick) {
            const float xr = origin.x + static_cast<float>(ranAt) * ppt;
            // Only the visible part: a long wait at a close zoom spans millions of pixels.
            const float from = std::max(box.b.x, draw->GetClipRectMin().x);
            const float to = std::min(xr, draw->GetClipRectMax().x);
            const int dots = from < to ? static_cast<int>((to - from) / 6) + 1 : 0;
            for (int dot = 0; dot < dots; ++dot) {
                const float x = from + static_cast<float>(dot) * 6;
                draw->AddLine({x, mid}, {std::min(x + 3, xr), mid}, colour);
            }
            draw->AddCircle({xr, mid}, 4, colour, 0, 1.5f);
        }
        // What lasts (a move, a fade, a caption, a wait) as a bar from where it runs.
        const uint32_t lasts = EventDuration(e);
        if (lasts > 0 && ranAt >= 0) {
            const float xs = origin.x + static_cast<float>(ranAt) * ppt;
            const float xe = xs + static_cast<float>(lasts) * ppt;
            draw->AddRectFilled({xs, box.b.y - 2}, {std::max(xs + 1, xe), box.b.y + 1},
                                (colour & 0x00FFFFFFu) | 0x90000000u);
        }
        const bool never = ranAt < 0;
        draw->AddRectFilled(box.a, box.b,
                            (colour & 0x00FFFFFFu) | (never ? 0x50000000u : 0xD0000000u), 3);
        draw->AddLine({box.tickX, box.a.y}, {box.tickX, box.b.y + 2}, colour, 2);
        draw->AddText({box.a.x + 4, box.a.y}, IM_COL32(10, 10, 10, 255), box.label.c_str());
        if (static_cast<int32_t>(k) == selected)
            draw->AddRect(box.a, box.b, kSelectColour, 3, 0, 2);
    }
}

// The ticks the ruler covers: the whole run and a little after it.
uint32_t RulerSpan(const LevelDocument& d, const SceneRun& run, uint32_t cursor) {
    int64_t last = std::max<int64_t>(cursor, run.endTick);
    for (size_t k = 0; k < d.events.size(); ++k) {
        const int64_t at = k < run.eventTicks.size() && run.eventTicks[k] >= 0 ? run.eventTicks[k]
                                                                               : d.events[k].tick;
        last = std::max(last, std::max<int64_t>(at, d.events[k].tick) + EventDuration(d.events[k]));
    }
    last = std::clamp<int64_t>(last, 60, 1 << 20);
    return static_cast<uint32_t>(last + last / 10 + 20);
}

ImVec2 Direction(int32_t angle) {
    const float a = static_cast<float>(angle & 511) * kRadiansPerAngleUnit;
    return {std::cos(a), std::sin(a)};
}

void DashedLine(ImDrawList* draw, ImVec2 a, ImVec2 b, ImU32 colour, float thickness) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < 1) return;
    const int dashes = static_cast<int>(length / 8) + 1;
    for (int i = 0; i < dashes; ++i) {
        const float s = static_cast<float>(i) * 8;
        const float e = std::min(s + 4, length);
        draw->AddLine({a.x + dx * s / length, a.y + dy * s / length},
                      {a.x + dx * e / length, a.y + dy * e / length}, colour, thickness);
    }
}

} // namespace

// Run again only when the scene changed, not on every edit of the map.
const SceneRun& EditApp::TimelineRun() {
    TimelineState& t = timeline_;
    if (t.runRevision == edit_.revision()) return t.run;
    t.runRevision = edit_.revision();
    if (!t.runValid || !SameScene(t.runOf, edit_.doc())) {
        t.runOf = SceneInput(edit_.doc());
        t.runValid = true;
        t.run = RunWholeScene(edit_.doc());
    }
    return t.run;
}

bool EditApp::SceneInView(SceneView& view, bool& overlay) {
    if (playing_) {
        view = playView_;
        overlay = true;
        return true;
    }
    TimelineState& t = timeline_;
    if (!t.inView) return false;
    if (camera_.x != t.viewCameraX || camera_.y != t.viewCameraY ||
        camera_.angle != t.viewCameraAngle) {
        t.inView = false; // the camera was moved: the 3D view is the camera's again
        return false;
    }
    const LevelDocument& d = edit_.doc();
    if (d.events.empty() || d.version < kLevelSceneVersion) return false;
    const SceneFrame& f = t.frames.At(d, t.cursor);
    view = f.view;
    overlay = f.running;
    return true;
}

EditCamera EditApp::ConePose() {
    SceneView v;
    bool overlay = false;
    if (SceneInView(v, overlay)) return {v.x, v.y, v.angle};
    return camera_;
}

void EditApp::ShowCursorInView(uint32_t tick) {
    TimelineState& t = timeline_;
    if (t.cursor == tick && t.inView) return;
    t.cursor = tick;
    t.inView = true;
    t.viewCameraX = camera_.x;
    t.viewCameraY = camera_.y;
    t.viewCameraAngle = camera_.angle;
    requestDirty_ = true;
    redrawFrames_ = std::max(redrawFrames_, 1);
}

void EditApp::PlayFromCursor() {
    if (!playback_.StartAt(edit_.doc(), timeline_.cursor)) {
        SetStatus("The scene has ended by tick " + std::to_string(timeline_.cursor) +
                  ": nothing to play from there");
        return;
    }
    playing_ = true;
    playView_ = playback_.view();
    // The cursor's own frame is shown for one tick before the next.
    nextTick_ = std::chrono::steady_clock::now() + kPlayTick;
    timeline_.followPlay = true;
    requestDirty_ = true;
}

// Buttons at the right of the tab bar over the timeline, shown with it: play from the
// cursor, the 3D view at the cursor or the camera, the path on the map, fit the scene.
void EditApp::DrawTimelineButtons() {
    TimelineState& t = timeline_;
    if (t.shownFrame != ImGui::GetFrameCount()) return; // the messages are in front
    const LevelDocument& d = edit_.doc();
    auto button = [](const char* label, const char* tip) {
        const bool clicked = ImGui::TabItemButton(label, ImGuiTabItemFlags_Trailing);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tip);
        return clicked;
    };
    if (playing_) {
        if (button("Stop", "Stops the scene; the cursor stays where it got to")) {
            playing_ = false;
            playback_.Stop();
            requestDirty_ = true;
        }
    } else {
        ImGui::BeginDisabled(d.events.empty() || HasErrors(problems_));
        if (button("Play from cursor",
                   HasErrors(problems_)
                       ? "The level has errors the viewer would reject: see the checks"
                       : "Plays the scene in real time from the cursor's tick")) {
            PlayFromCursor();
        }
        ImGui::EndDisabled();
    }
    const bool inView = t.inView && !playing_;
    if (button(inView ? "3D: cursor" : "3D: camera",
               inView ? "The 3D view shows the scene at the cursor; click for the camera"
                      : "The 3D view shows the camera; click for the scene at the cursor")) {
        if (inView) {
            t.inView = false;
            requestDirty_ = true;
        } else {
            ShowCursorInView(t.cursor);
        }
    }
    if (button(t.showPath ? "Path: on" : "Path: off",
               "The scene's camera moves on the map, each with the pose it ends in")) {
        t.showPath = !t.showPath;
    }
    if (button("Fit", "The whole scene in the ruler, as the panel and the scene change")) {
        t.fitted = true;
    }
}

// The ruler's lanes, a scrollbar and the child's frame.
namespace {
float LanesHeight(int lanes) {
    return kRulerHeight + static_cast<float>(lanes) * kLaneHeight + 4;
}
float ChildHeight(int lanes) {
    return LanesHeight(lanes) + kScrollbarSize + kChildPadding.y * 2 + 2;
}
} // namespace

// The tab bar over it and its lanes.
float EditApp::TimelineHeight() const {
    return ImGui::GetFrameHeightWithSpacing() + ChildHeight(kLanes) +
           ImGui::GetStyle().ItemSpacing.y;
}

void EditApp::DrawSceneTimeline() {
    TimelineState& t = timeline_;
    t.shownFrame = ImGui::GetFrameCount();
    if (playing_) t.cursor = ShownTick(playView_);
    const LevelDocument& d = edit_.doc();
    const SceneRun& run = TimelineRun();
    // As many lanes as the tab leaves room for, one at the least.
    const float room = ImGui::GetContentRegionAvail().y - ImGui::GetStyle().ItemSpacing.y;
    const int lanes =
        std::clamp(static_cast<int>((room - ChildHeight(0)) / kLaneHeight), 1, kMaxLanes);
    const float height = LanesHeight(lanes);
    const uint32_t span = RulerSpan(d, run, t.cursor);
    const float visible = ImGui::GetContentRegionAvail().x - kChildPadding.x * 2;
    const float closest =
        std::clamp(kMaxRulerWidth / static_cast<float>(span), kMinPixelsPerTick, kMaxPixelsPerTick);
    // Fitted, the ruler follows the panel's width and the scene's length, but holds still
    // under an event being dragged.
    if (t.fitted && t.dragEvent < 0) {
        t.pixelsPerTick =
            std::clamp(visible / static_cast<float>(span), kMinPixelsPerTick, closest);
    }
    t.pixelsPerTick = std::min(t.pixelsPerTick, closest);
    const float ppt = t.pixelsPerTick;
    // The ruler's width at this frame's zoom: a scroll asked for with a new zoom (the
    // wheel, last frame) is kept within it rather than within the last frame's width.
    ImGui::SetNextWindowContentSize({std::max(visible, static_cast<float>(span) * ppt), 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kChildPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kScrollbarSize);
    ImGui::BeginChild("timeline", {0, ChildHeight(lanes)}, true,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (t.fitted && t.dragEvent < 0) ImGui::SetScrollX(0);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(visible, static_cast<float>(span) * ppt);
    ImGui::InvisibleButton("ruler", {width, height},
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    const bool pressed = ImGui::IsItemClicked(ImGuiMouseButton_Left);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 clipA = ImGui::GetWindowPos();
    const float x0 = clipA.x, x1 = clipA.x + ImGui::GetWindowWidth();
    DrawRuler(draw, origin, ppt, x0, x1, height);
    if (run.endTick >= 0) {
        const float xe = origin.x + static_cast<float>(run.endTick) * ppt;
        draw->AddRectFilled({std::max(x0, xe), origin.y + kRulerHeight}, {x1, origin.y + height},
                            kEndedColour);
        char end[48];
        std::snprintf(end, sizeof end, run.portal >= 0 ? "ended (portal %d)" : "ended", run.portal);
        draw->AddText({xe + 4, origin.y + height - kLaneHeight}, IM_COL32(200, 200, 200, 160), end);
    }
    const std::vector<EventBox> boxes = LayOutEvents(d, origin, ppt, lanes);
    const int32_t selected = selection_.kind == EditTarget::Event ? selection_.index : -1;
    DrawEvents(draw, d, run, boxes, ppt, origin, selected);

    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    // The event under the mouse, a label before a narrow mark as they are drawn.
    int32_t under = -1;
    for (size_t k = 0; k < boxes.size(); ++k) {
        const EventBox& b = boxes[k];
        if (mouse.x >= b.a.x && mouse.x < b.b.x && mouse.y >= b.a.y && mouse.y < b.b.y &&
            (under < 0 || (!b.label.empty() && boxes[static_cast<size_t>(under)].label.empty()))) {
            under = static_cast<int32_t>(k);
        }
    }
    const auto mouseTick = static_cast<int64_t>(std::lround((mouse.x - origin.x) / ppt));
    TimelineInput(pressed, active, under, mouseTick);

    // The cursor over everything.
    const float xc = origin.x + static_cast<float>(t.cursor) * ppt;
    draw->AddLine({xc, origin.y}, {xc, origin.y + height}, kCursorColour, 2);
    char label[24];
    std::snprintf(label, sizeof label, "%u", t.cursor);
    const ImVec2 size = ImGui::CalcTextSize(label);
    draw->AddRectFilled({xc, origin.y}, {xc + size.x + 6, origin.y + kRulerHeight - 2},
                        kCursorColour, 3);
    draw->AddText({xc + 3, origin.y + 1}, IM_COL32(0, 0, 0, 255), label);
    if (playing_ && t.followPlay && (xc < x0 + 20 || xc > x1 - 20)) {
        ImGui::SetScrollX(std::max(0.0f, xc - origin.x - visible * 0.2f));
    }
    if (hovered && under >= 0 && t.dragEvent < 0) {
        const size_t k = static_cast<size_t>(under);
        ImGui::SetTooltip(
            "%s", Describe(d, k, k < run.eventTicks.size() ? run.eventTicks[k] : -1).c_str());
    } else if (hovered && !active && mouse.y < origin.y + kRulerHeight) {
        const int64_t at = std::max<int64_t>(0, mouseTick);
        const bool endless = run.endTick < 0 && !d.events.empty();
        ImGui::SetTooltip("tick %lld (%.2f s)%s\nclick or drag: the cursor, which the 3D view "
                          "shows\nwheel: zoom; Shift+wheel or right-drag: scroll",
                          static_cast<long long>(at), static_cast<double>(at) * kSecondsPerTick,
                          endless ? "\nthe scene never ends: it has no end event" : "");
    }
    if (hovered) TimelineWheel(origin, visible);
    if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Right)) {
        ImGui::SetScrollX(std::max(0.0f, ImGui::GetScrollX() - io.MouseDelta.x));
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

// A press on an event selects it and, once the mouse moves, drags it along the ruler as
// one undo step; a press elsewhere puts the cursor there and the 3D view follows it.
void EditApp::TimelineInput(bool pressed, bool active, int32_t under, int64_t mouseTick) {
    TimelineState& t = timeline_;
    const ImGuiIO& io = ImGui::GetIO();
    const int64_t tick = std::clamp<int64_t>(mouseTick, 0, 1 << 20);
    if (pressed) {
        if (playing_) {
            playing_ = false;
            playback_.Stop();
            requestDirty_ = true;
        }
        t.followPlay = false;
        if (under >= 0) {
            Select({EditTarget::Event, under});
            t.dragEvent = under;
            t.dragFromTick = edit_.doc().events[static_cast<size_t>(under)].tick;
            t.dragFromX = io.MousePos.x;
            t.dragMoved = false;
        } else {
            t.cursorHeld = true;
            ShowCursorInView(static_cast<uint32_t>(tick));
        }
    }
    const bool down = active && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    if (t.dragEvent >= 0 && down && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 3)) {
        if (!t.dragMoved) {
            edit_.BeginGesture();
            t.dragMoved = true;
        }
        const int64_t to =
            t.dragFromTick +
            static_cast<int64_t>(std::lround((io.MousePos.x - t.dragFromX) / t.pixelsPerTick));
        // An event taken away meanwhile (Delete) ends the drag; its step stays open
        // until the button is let go.
        t.dragEvent = MoveEventToTick(edit_, t.dragEvent, to);
        if (t.dragEvent >= 0) {
            Select({EditTarget::Event, t.dragEvent}, false);
            ImGui::SetTooltip("tick %u", edit_.doc().events[static_cast<size_t>(t.dragEvent)].tick);
        }
    } else if (t.cursorHeld && down) {
        ShowCursorInView(static_cast<uint32_t>(tick));
    }
    if (!down) {
        if (t.dragMoved) {
            edit_.EndGesture();
            if (t.dragEvent >= 0) Select({EditTarget::Event, t.dragEvent});
        }
        t.dragEvent = -1;
        t.dragMoved = false;
        t.cursorHeld = false;
    }
}

// The wheel zooms about the tick under the mouse; with Shift, or a sideways wheel, it
// scrolls.
void EditApp::TimelineWheel(ImVec2 origin, float visible) {
    TimelineState& t = timeline_;
    const ImGuiIO& io = ImGui::GetIO();
    const float sideways = io.KeyShift ? io.MouseWheel : io.MouseWheelH;
    if (sideways != 0) {
        ImGui::SetScrollX(std::max(0.0f, ImGui::GetScrollX() - sideways * visible * 0.2f));
    }
    if (io.MouseWheel == 0 || io.KeyShift) return;
    const float before = t.pixelsPerTick;
    const float after = std::clamp(before * (io.MouseWheel > 0 ? kZoomStep : 1 / kZoomStep),
                                   kMinPixelsPerTick, kMaxPixelsPerTick);
    const float tickUnder = (io.MousePos.x - origin.x) / before;
    const float mouseInView =
        io.MousePos.x - ImGui::GetWindowPos().x - ImGui::GetStyle().WindowPadding.x;
    t.pixelsPerTick = after;
    t.fitted = false;
    ImGui::SetScrollX(std::max(0.0f, tickUnder * after - mouseInView));
}

// On the map: every camera move of the scene as a line (a cut dashed) with the pose it
// ends in, the selected event's move brighter, and the cursor's pose as a view cone
// when the 3D view shows the editor's camera instead.
void EditApp::DrawScenePath(ImDrawList* draw, ImVec2 origin, float tile) {
    const TimelineState& t = timeline_;
    const LevelDocument& d = edit_.doc();
    if (!t.showPath || d.events.empty() || ImGui::GetFrameCount() - t.shownFrame > 1) return;
    auto at = [&](int32_t x, int32_t y) {
        return ImVec2(origin.x + static_cast<float>(x) * tile / kTileUnits,
                      origin.y + static_cast<float>(y) * tile / kTileUnits);
    };
    const SceneRun& run = TimelineRun();
    const int32_t selected = selection_.kind == EditTarget::Event ? selection_.index : -1;
    const float mark = std::max(3.0f, tile * 0.14f);
    for (const CameraMove& m : run.moves) {
        const bool chosen = m.event == selected;
        const ImU32 colour = chosen ? kSelectColour : kPathColour;
        const float thickness = chosen ? 3.0f : 2.0f;
        const ImVec2 a = at(m.fromX, m.fromY), b = at(m.toX, m.toY);
        if (m.cut) {
            DashedLine(draw, a, b, colour, 1.0f);
        } else {
            draw->AddLine(a, b, colour, thickness);
        }
        const ImVec2 dir = Direction(m.endAngle);
        draw->AddCircleFilled(b, mark, colour);
        draw->AddLine(b, {b.x + dir.x * mark * 3, b.y + dir.y * mark * 3}, colour, thickness);
        if (tile >= 16) {
            char label[16];
            std::snprintf(label, sizeof label, "%d", m.event);
            draw->AddText({b.x + mark + 2, b.y - mark - 12}, colour, label);
        }
    }
    SceneView v;
    bool overlay = false;
    if (SceneInView(v, overlay)) return; // the view cone is the scene's already
    const SceneFrame& f = timeline_.frames.At(d, t.cursor);
    const ImVec2 c = at(f.view.x, f.view.y);
    const ImVec2 l = Direction(f.view.angle - kHalfFieldOfView);
    const ImVec2 r = Direction(f.view.angle + kHalfFieldOfView);
    const float len = tile * 3;
    draw->AddTriangle(c, {c.x + l.x * len, c.y + l.y * len}, {c.x + r.x * len, c.y + r.y * len},
                      kPathColour, 1.5f);
    draw->AddCircle(c, mark, kPathColour, 0, 2);
}
