// SPDX-License-Identifier: MIT
// The World panel: every level of the open level's folder as a box, every portal as an
// arrow to its destination labelled with the arrival tile, broken ones in red with their
// reasons, and the levels no other level leads to. A double-click on a level opens it; on
// an arrow, it opens the destination with the map and the 3D view at the arrival.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "edit_app.h"
#include "imgui_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
// The folder is looked at this often for files written by others; the open level's own
// edits are taken at most this often while they come in.
constexpr auto kFolderPoll = std::chrono::seconds(1);
constexpr auto kEditRebuild = std::chrono::milliseconds(250);

constexpr float kNodeWidth = 170, kNodeHeight = 48;
constexpr float kColumnStep = 280, kRowStep = 96; // room between the boxes for the labels
constexpr float kMargin = 24;
constexpr float kAbove = 40; // room over the first row for portals into their own level
constexpr float kBelow = 70; // room under the last row for arrows that turn back
constexpr float kLane = 12;  // between arrows that join the same two levels
constexpr float kHitDistance = 6;
constexpr int kCurveSamples = 24;
constexpr float kLabelPlaces[] = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f};

const ImU32 kNodeFill = IM_COL32(44, 46, 54, 255);
const ImU32 kNodeBorder = IM_COL32(150, 156, 170, 255);
const ImU32 kOpenBorder = IM_COL32(255, 220, 0, 255);
const ImU32 kBrokenColour = IM_COL32(255, 80, 80, 255);
const ImU32 kArrowColour = IM_COL32(140, 190, 255, 255);
const ImU32 kHoverColour = IM_COL32(255, 255, 255, 255);
const ImU32 kArrivalColour = IM_COL32(0, 230, 255, 255);
const ImVec4 kBrokenText = {1.0f, 0.45f, 0.45f, 1.0f};

ImVec2 Add(ImVec2 a, ImVec2 b) {
    return {a.x + b.x, a.y + b.y};
}

bool Broken(const LevelGraphNode& node) {
    return !node.present || !node.rejection.empty();
}

// A node's box on the screen, from the canvas's top-left corner.
ImRect BoxOf(const WorldView& view, int32_t node, ImVec2 origin) {
    const WorldPlace& p = view.places[node];
    const ImVec2 a = {origin.x + kMargin + static_cast<float>(p.column) * kColumnStep,
                      origin.y + kMargin + kAbove + static_cast<float>(p.row) * kRowStep};
    return {a, {a.x + kNodeWidth, a.y + kNodeHeight}};
}

struct Curve {
    ImVec2 p0, p1, p2, p3;
    ImVec2 At(float t) const { return ImBezierCubicCalc(p0, p1, p2, p3, t); }
};

// Arrows forward (to a later column) run from the right edge to the left one, within a
// column from the right edge round to the right edge, back to an earlier column under the
// boxes; a portal into its own level loops over its box. Arrows that
// join the same two levels run side by side, `lane` of `lanes`.
Curve CurveOf(const ImRect& from, const ImRect& to, bool self, int32_t lane, int32_t lanes) {
    const float shift = (static_cast<float>(lane) - static_cast<float>(lanes - 1) / 2) * kLane;
    if (self) {
        const float rise = 44 + static_cast<float>(lane) * kLane;
        const ImVec2 a = {from.Max.x - 40, from.Min.y}, b = {from.Max.x - 8, from.Min.y};
        return {a, {a.x - 10, a.y - rise}, {b.x + 30, b.y - rise}, b};
    }
    if (to.Min.x > from.Max.x) {
        const ImVec2 a = {from.Max.x, from.GetCenter().y + shift};
        const ImVec2 b = {to.Min.x, to.GetCenter().y + shift};
        const float pull = (b.x - a.x) * 0.45f;
        return {a, {a.x + pull, a.y}, {b.x - pull, b.y}, b};
    }
    if (to.Min.x == from.Min.x) {
        // The same column: out of the right edge and back into it, clear of the boxes.
        const ImVec2 a = {from.Max.x, from.GetCenter().y + shift};
        const ImVec2 b = {to.Max.x, to.GetCenter().y + shift};
        const float bulge = 50 + std::fabs(a.y - b.y) * 0.15f;
        return {a, {a.x + bulge, a.y}, {b.x + bulge, b.y}, b};
    }
    const ImVec2 a = {from.GetCenter().x + shift + 20, from.Max.y};
    const ImVec2 b = {to.GetCenter().x + shift - 20, to.Max.y};
    const float drop = 36 + std::fabs(a.x - b.x) * 0.08f + std::fabs(a.y - b.y) * 0.3f;
    return {a, {a.x, a.y + drop}, {b.x, b.y + drop}, b};
}

float DistanceToCurve(const Curve& c, ImVec2 point) {
    float best = 1e9f;
    for (int i = 0; i <= kCurveSamples; ++i) {
        const ImVec2 q = c.At(static_cast<float>(i) / kCurveSamples);
        best = std::min(best, std::hypot(q.x - point.x, q.y - point.y));
    }
    return best;
}

std::string ArrivalLabel(const LevelGraphEdge& e) {
    char text[48];
    std::snprintf(text, sizeof text, "P%d to (%u, %u)", e.portal, e.record.destX, e.record.destY);
    return text;
}

// Where each arrow runs: its curve and its label's box.
struct ArrowPlace {
    Curve curve;
    ImRect label;
};

std::vector<ArrowPlace> PlaceArrows(const WorldView& view, ImVec2 origin) {
    const std::vector<LevelGraphEdge>& edges = view.graph.edges;
    std::map<std::pair<int32_t, int32_t>, int32_t> lanes, used;
    for (const LevelGraphEdge& e : edges) {
        if (e.to >= 0) ++lanes[{std::min(e.from, e.to), std::max(e.from, e.to)}];
    }
    std::vector<ArrowPlace> out(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        const LevelGraphEdge& e = edges[i];
        const ImRect from = BoxOf(view, e.from, origin);
        if (e.to < 0) {
            // A destination that is no level name: a short arrow to the right of the box.
            const ImVec2 a = {from.Max.x, from.Max.y - 8};
            const ImVec2 b = {a.x + 40, a.y + 18};
            out[i].curve = {a, {a.x + 20, a.y}, {b.x - 10, b.y}, b};
        } else {
            const std::pair<int32_t, int32_t> key{std::min(e.from, e.to), std::max(e.from, e.to)};
            out[i].curve =
                CurveOf(from, BoxOf(view, e.to, origin), e.to == e.from, used[key]++, lanes[key]);
        }
        // The label at the middle of its arrow, or further along it where the middle is
        // taken by earlier labels: where it covers the least of them.
        const ImVec2 size = ImGui::CalcTextSize(ArrivalLabel(e).c_str());
        float least = -1;
        for (const float t : kLabelPlaces) {
            const ImVec2 mid = out[i].curve.At(t);
            const ImRect label = {{mid.x - size.x / 2 - 3, mid.y - size.y / 2 - 1},
                                  {mid.x + size.x / 2 + 3, mid.y + size.y / 2 + 1}};
            float covered = 0;
            for (size_t k = 0; k < i; ++k) {
                ImRect both = label;
                both.ClipWithFull(out[k].label);
                if (both.GetWidth() > 0 && both.GetHeight() > 0) covered += both.GetArea();
            }
            if (least < 0 || covered < least) {
                least = covered;
                out[i].label = label;
            }
            if (covered == 0) break;
        }
    }
    return out;
}

void DrawArrowHead(ImDrawList* draw, const Curve& c, ImU32 colour) {
    const ImVec2 tip = c.p3, back = c.At(0.93f);
    float dx = tip.x - back.x, dy = tip.y - back.y;
    const float length = std::max(0.001f, std::hypot(dx, dy));
    dx /= length;
    dy /= length;
    const ImVec2 base = {tip.x - dx * 10, tip.y - dy * 10};
    draw->AddTriangleFilled(tip, {base.x - dy * 5, base.y + dx * 5},
                            {base.x + dy * 5, base.y - dx * 5}, colour);
}

void DrawNode(ImDrawList* draw, const LevelGraphNode& node, const ImRect& box, bool open,
              bool unreached, bool hovered) {
    const ImU32 border = open ? kOpenBorder : Broken(node) ? kBrokenColour : kNodeBorder;
    draw->AddRectFilled(box.Min, box.Max, kNodeFill, 4);
    draw->AddRect(box.Min, box.Max, hovered ? kHoverColour : border, 4, 0, open ? 3.0f : 1.5f);
    if (unreached) {
        // A second border, as the graph of `taruk-level graph` marks such levels.
        draw->AddRect(Add(box.Min, {-4, -4}), Add(box.Max, {4, 4}), border, 6, 0, 1.0f);
    }
    char status[64];
    if (!node.present) {
        std::snprintf(status, sizeof status, "missing");
    } else if (!node.rejection.empty()) {
        std::snprintf(status, sizeof status, "rejected by the game");
    } else {
        std::snprintf(status, sizeof status, "start (%u, %u)", node.startX, node.startY);
    }
    const ImVec2 at = Add(box.Min, {8, 6});
    draw->PushClipRect(box.Min, box.Max, true);
    draw->AddText(at, open ? kOpenBorder : IM_COL32_WHITE, node.name.c_str());
    draw->AddText(Add(at, {0, ImGui::GetTextLineHeight() + 4}),
                  Broken(node) ? kBrokenColour : IM_COL32(170, 175, 190, 255), status);
    draw->PopClipRect();
}

void NodeTooltip(const WorldView& view, int32_t index, bool unreached) {
    const LevelGraphNode& node = view.graph.nodes[index];
    ImGui::BeginTooltip();
    ImGui::Text("%s", node.name.c_str());
    if (!node.present) {
        ImGui::TextColored(kBrokenText, "no file of this name in %s", view.directory.c_str());
    } else if (!node.rejection.empty()) {
        ImGui::TextColored(kBrokenText, "the game rejects it: %s", node.rejection.c_str());
    } else {
        ImGui::Text("start (%u, %u) angle %u", node.startX, node.startY, node.startAngle);
    }
    if (index == view.openNode) ImGui::TextDisabled("the level open now, as edited");
    if (unreached) ImGui::TextDisabled("reached from no other level");
    if (node.present && index != view.openNode) ImGui::TextDisabled("double-click: open it");
    ImGui::EndTooltip();
}

void PortalTooltip(const WorldView& view, const LevelGraphEdge& e) {
    const PortalRecord& r = e.record;
    ImGui::BeginTooltip();
    ImGui::Text("%s, portal %d on (%u, %u)", view.graph.nodes[e.from].name.c_str(), e.portal,
                r.tileX, r.tileY);
    ImGui::Text("to %.31s, arriving on (%u, %u) angle %u%s", r.destName, r.destX, r.destY,
                r.destAngle, r.fade ? ", faded" : "");
    if (!e.reason.empty()) {
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 36);
        ImGui::TextColored(kBrokenText, "%s", e.reason.c_str());
        ImGui::PopTextWrapPos();
    }
    if (e.to >= 0 && view.graph.nodes[e.to].present) {
        ImGui::TextDisabled("double-click: open %s at the arrival",
                            view.graph.nodes[e.to].name.c_str());
    }
    ImGui::EndTooltip();
}

} // namespace

void EditApp::PollWorld(Clock::time_point now) {
    SettleWorldJump();
    WorldPanelState& w = world_;
    if (w.arrival >= 0 &&
        (w.arrivalLevel != paths_.dat || w.arrivalRevision != edit_.revision() || untitled_)) {
        w.arrival = -1; // the highlight is of the arrival as it was
    }
    if (!showWorld_) return;
    const std::string folder = untitled_ ? assetsDir_ : WorldFolderOf(paths_.dat);
    const std::string level = untitled_ ? std::string() : paths_.dat;
    bool due = !w.built || folder != w.folder || level != w.level;
    if (due || now - w.polled >= kFolderPoll) {
        w.polled = now;
        FolderStamp stamp = StampFolder(folder);
        due = due || !(stamp == w.stamp);
        w.stamp = std::move(stamp);
    }
    if (edit_.revision() != w.revision && now - w.builtAt >= kEditRebuild) due = true;
    if (!due) return;
    HeldLevel held;
    if (!untitled_) held = {std::filesystem::path(paths_.dat).filename().string(), edit_.doc()};
    w.view = BuildWorldView(folder, untitled_ ? nullptr : &held);
    w.built = true;
    w.folder = folder;
    w.level = level;
    w.revision = edit_.revision();
    w.builtAt = now;
    redrawFrames_ = std::max(redrawFrames_, 1);
}

void EditApp::FollowWorldJump(const WorldJump& jump) {
    if (!jump.refusal.empty()) {
        SetStatus(jump.refusal);
        return;
    }
    if (jump.sameLevel) {
        ArriveInWorld(jump);
        return;
    }
    world_.jump = jump;
    world_.jumping = true;
    world_.jumpLevel = PathsForLevel(jump.path, assetsDir_).dat;
    // The usual way of opening: the question about unsaved changes first, when there are.
    openTarget_ = jump.path;
    AskThen(Pending::Open);
    SettleWorldJump();
}

void EditApp::SettleWorldJump() {
    WorldPanelState& w = world_;
    if (!w.jumping) return;
    if (!untitled_ && paths_.dat == w.jumpLevel && !edit_.modified() && pending_ == Pending::None &&
        question_ != Question::Which) {
        w.jumping = false;
        ArriveInWorld(w.jump);
        return;
    }
    // Turned down (Cancel, Escape) or failed: nothing waits any more.
    const bool waiting =
        askSave_ || askSaveAs_ || question_ == Question::Which || pending_ != Pending::None;
    if (!waiting) w.jumping = false;
}

void EditApp::ArriveInWorld(const WorldJump& jump) {
    WorldPanelState& w = world_;
    if (jump.atArrival) {
        playing_ = false;
        camera_ = {jump.column * kTileUnits + kTileUnits / 2,
                   jump.row * kTileUnits + kTileUnits / 2, jump.angle};
        requestDirty_ = true;
        w.arrival = TileIndex(jump.column, jump.row);
        w.arrivalAngle = jump.angle;
        w.arrivalLevel = paths_.dat;
        w.arrivalRevision = edit_.revision();
        w.centre = w.arrival;
    } else if (!jump.sameLevel) {
        w.arrival = -1;
        const LevelDocument& d = edit_.doc();
        w.centre = TileIndex(d.startX, d.startY); // the level opened at its start
    }
    // Out of the way of the map and the 3D view, which show where the jump led; a click
    // on its title bar (or F6 twice) brings it back.
    if (!jump.sameLevel || jump.atArrival) w.fold = true;
    std::string note = jump.note;
    if (note.empty() && jump.atArrival) {
        note = "At the arrival (" + std::to_string(jump.column) + ", " + std::to_string(jump.row) +
               ") angle " + std::to_string(jump.angle) + " of " + paths_.dat;
    }
    if (!note.empty()) SetStatus(note);
    redrawFrames_ = std::max(redrawFrames_, 1);
}

void EditApp::CentreWorldArrival(ImVec2 avail, float fit) {
    WorldPanelState& w = world_;
    if (w.centre < 0) return;
    const int32_t column = w.centre % kMapSize, row = w.centre / kMapSize;
    w.centre = -1;
    // Close enough to see the arrival tile and what is around it; a start only comes into
    // view at the zoom the map has.
    if (w.arrival >= 0) zoom_ = std::max(zoom_, 2.0f);
    if (zoom_ <= 1.0f) return;
    const float tile = std::max(4.0f, fit * zoom_);
    // In the middle, as far as the map still fills the panel (a tile near an edge is
    // shown off the middle rather than with empty space beside the map).
    const auto pan = [&](float room, int32_t at) {
        const float middle = std::floor(room / 2 - (static_cast<float>(at) + 0.5f) * tile);
        return std::clamp(middle, std::min(0.0f, room - tile * kMapSize), 0.0f);
    };
    panX_ = pan(avail.x, column);
    panY_ = pan(avail.y, row);
}

void EditApp::DrawWorldArrival(ImDrawList* draw, ImVec2 origin, float tile) const {
    const WorldPanelState& w = world_;
    if (w.arrival < 0 || w.arrivalLevel != paths_.dat || w.arrivalRevision != edit_.revision()) {
        return;
    }
    const int32_t column = w.arrival % kMapSize, row = w.arrival / kMapSize;
    const ImVec2 a = {origin.x + static_cast<float>(column) * tile,
                      origin.y + static_cast<float>(row) * tile};
    draw->AddRect({a.x - 2, a.y - 2}, {a.x + tile + 2, a.y + tile + 2}, kArrivalColour, 0, 0, 3);
    const float angle = static_cast<float>(w.arrivalAngle) * kRadiansPerAngleUnit;
    const ImVec2 c = {a.x + tile / 2, a.y + tile / 2};
    draw->AddLine(c, {c.x + std::cos(angle) * tile * 0.45f, c.y + std::sin(angle) * tile * 0.45f},
                  kArrivalColour, 2);
}

void EditApp::DrawWorld() {
    WorldPanelState& w = world_;
    if (!showWorld_) {
        w.shown = false;
        return;
    }
    if (!w.shown || w.fold) ImGui::SetNextWindowCollapsed(w.fold, ImGuiCond_Always);
    w.shown = true;
    w.fold = false;
    ImGui::SetNextWindowPos(layout_.map.pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(layout_.map.size, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(1.0f); // the map under it would only confuse the arrows
    // Folded, its title bar covers the map's: opaque, so that the two do not mix.
    ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, ImGui::GetColorU32(ImGuiCol_TitleBg, 1.0f));
    const bool open = ImGui::Begin("World", &showWorld_);
    ImGui::PopStyleColor();
    if (!open) {
        ImGui::End();
        return;
    }
    const WorldView& view = world_.view;
    const LevelGraph& g = view.graph;
    if (!view.error.empty()) {
        ImGui::TextColored(kBrokenText, "%s", view.error.c_str());
        ImGui::End();
        return;
    }
    size_t levels = 0;
    for (const LevelGraphNode& n : g.nodes) levels += n.present ? 1 : 0;
    ImGui::Text("%s: %zu levels, %zu portals, %zu broken", view.directory.c_str(), levels,
                g.edges.size(), g.BrokenPortals());
    if (view.openNode < 0) {
        ImGui::SameLine();
        ImGui::TextDisabled("(the new level joins them when it is saved)");
    }
    const float listHeight = std::max(90.0f, ImGui::GetContentRegionAvail().y * 0.28f);
    DrawWorldGraph(ImGui::GetContentRegionAvail().y - listHeight);
    DrawWorldList();
    ImGui::End();
}

void EditApp::DrawWorldGraph(float height) {
    const WorldView& view = world_.view;
    const LevelGraph& g = view.graph;
    ImGui::BeginChild("world-graph", {0, height}, true, ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 size = {kMargin * 2 + static_cast<float>(view.columns) * kColumnStep,
                         kMargin * 2 + kAbove + static_cast<float>(view.rows) * kRowStep + kBelow};
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("world-canvas", {std::max(size.x, 1.0f), std::max(size.y, 1.0f)});
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    std::vector<bool> unreached(g.nodes.size(), false);
    for (int32_t i : g.Unreached()) unreached[i] = true;

    // What the mouse is over: a level's box before an arrow.
    int32_t overNode = -1, overEdge = -1;
    const std::vector<ArrowPlace> arrows = PlaceArrows(view, origin);
    if (hovered) {
        for (size_t i = 0; i < g.nodes.size() && overNode < 0; ++i) {
            if (BoxOf(view, static_cast<int32_t>(i), origin).Contains(mouse)) {
                overNode = static_cast<int32_t>(i);
            }
        }
        float best = kHitDistance;
        for (size_t i = 0; i < arrows.size() && overNode < 0; ++i) {
            const float d =
                arrows[i].label.Contains(mouse) ? 0 : DistanceToCurve(arrows[i].curve, mouse);
            if (d < best) {
                best = d;
                overEdge = static_cast<int32_t>(i);
            }
        }
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < arrows.size(); ++i) {
        const LevelGraphEdge& e = g.edges[i];
        const bool over = overEdge == static_cast<int32_t>(i);
        const ImU32 colour = over                                ? kHoverColour
                             : e.fault != DestinationFault::None ? kBrokenColour
                                                                 : kArrowColour;
        const Curve& c = arrows[i].curve;
        draw->AddBezierCubic(c.p0, c.p1, c.p2, c.p3, colour, over ? 2.5f : 1.5f);
        DrawArrowHead(draw, c, colour);
    }
    // The labels over every arrow, so that none is hidden under another's line; those of
    // broken portals last, over any they share their place with.
    for (size_t k = 0; k < arrows.size() * 2; ++k) {
        const size_t i = k % arrows.size();
        const LevelGraphEdge& e = g.edges[i];
        if ((e.fault != DestinationFault::None) != (k >= arrows.size())) continue;
        const ImRect& r = arrows[i].label;
        draw->AddRectFilled(r.Min, r.Max, IM_COL32(24, 24, 28, 230), 3);
        const ImU32 colour = e.fault != DestinationFault::None ? kBrokenColour : kArrowColour;
        draw->AddText(Add(r.Min, {3, 1}), colour, ArrivalLabel(e).c_str());
    }
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        DrawNode(draw, g.nodes[i], BoxOf(view, index, origin), index == view.openNode, unreached[i],
                 index == overNode);
    }

    if (overNode >= 0) NodeTooltip(view, overNode, unreached[overNode]);
    if (overEdge >= 0) PortalTooltip(view, g.edges[overEdge]);
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        if (overNode >= 0) FollowWorldJump(JumpToLevel(view, overNode, edit_.modified()));
        if (overEdge >= 0) FollowWorldJump(JumpAlongPortal(view, overEdge, edit_.modified()));
    }
    ImGui::EndChild();
}

void EditApp::DrawWorldList() {
    const WorldView& view = world_.view;
    const LevelGraph& g = view.graph;
    ImGui::BeginChild("world-list");
    int32_t follow = -1;
    for (size_t i = 0; i < g.edges.size(); ++i) {
        const LevelGraphEdge& e = g.edges[i];
        if (e.fault == DestinationFault::None) continue;
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_Text, kBrokenText);
        const std::string line = g.nodes[e.from].name + ", portal " + std::to_string(e.portal) +
                                 " on (" + std::to_string(e.record.tileX) + ", " +
                                 std::to_string(e.record.tileY) + "): " + e.reason;
        if (ImGui::Selectable(line.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
            ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            follow = static_cast<int32_t>(i);
        }
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("double-click: follow this portal");
        ImGui::PopID();
    }
    for (const LevelGraphNode& n : g.nodes) {
        if (n.present && !n.rejection.empty()) {
            ImGui::TextColored(kBrokenText, "%s: the game rejects this level: %s", n.name.c_str(),
                               n.rejection.c_str());
        }
    }
    const std::vector<int32_t> unreached = g.Unreached();
    if (!unreached.empty()) {
        std::string names;
        for (int32_t i : unreached) {
            names += (names.empty() ? "" : ", ") + g.nodes[i].name;
            if (g.nodes[i].name == "map.dat") names += " (the level the game starts in)";
        }
        ImGui::TextWrapped("Reached from no other level: %s", names.c_str());
    }
    if (g.BrokenPortals() == 0 && g.RejectedLevels() == 0 && !g.nodes.empty()) {
        ImGui::TextDisabled("Every portal leads to a level the game enters.");
    }
    ImGui::EndChild();
    if (follow >= 0) FollowWorldJump(JumpAlongPortal(view, follow, edit_.modified()));
}
