// SPDX-License-Identifier: MIT
// The scene tab: the event list (tick, operation, arguments; captions shown broken
// into lines as the viewer shows them), under it the timeline or the messages typed in
// UTF-8, autoplay.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit_app.h"
#include "field_tips.h"
#include "imgui_stdlib.h"
#include "model/caption_text.h"
#include "panel_widgets.h"
#include "world/scene_script.h"
#include "world/world_state.h"

using namespace edit_panels;

// Draws the scene tab from top to bottom: the autoplay flag, a table with one row for each event,
// and a lower tab bar with the timeline or the messages. An event row works on a copy of its event
// and writes the whole copy back through edit_, so several widgets can build on one another within
// a frame. Caption and sound events name a message by its index in d.messages, and
// DrawSceneMessages edits those texts. Both lists use selection_ and scrollToSelection_, which the
// timeline and its buttons also depend on for showing the right thing.
void EditApp::DrawScene() {
    const LevelDocument& d = edit_.doc();
    // Only the lowest bit counts: flags of 5 show as ticked, flags of 4 do not.
    bool autoplay = (d.sceneFlags & 1) != 0;
    if (ImGui::Checkbox("autoplay (starts when the level is entered)", &autoplay)) {
        edit_.SetAutoplay(autoplay);
    }
    field_tips::Show(field_tips::kAutoplay);
    ImGui::SameLine();
    ImGui::Text("   events %zu/%d, messages %zu/%d", d.events.size(), kMaxEvents, d.messages.size(),
                kMaxMessages);
    const std::vector<std::string> sounds = ListFiles(assetsDir_ + "/sounds", ".wav");

    // The events take the tab but for the timeline (or the messages) under them, and at
    // least six rows.
    const float row = ImGui::GetFrameHeightWithSpacing();
    const float space = ImGui::GetContentRegionAvail().y;
    // With rows of 24 pixels the table gets at least 152. If 500 pixels are free and the timeline
    // asks for 130, it gets 370; with 250 free only 120 would remain, so it keeps 152 and the tab
    // scrolls instead.
    const float eventsHeight = std::max(6.0f * row + 8, space - TimelineHeight());
    ImGui::BeginChild("events", {0, eventsHeight}, true);
    for (size_t i = 0; i < d.events.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // The copy outlives the event: the caption lines at the end of the row read e, not
        // d.events[i], and so still work after the row's own delete or swap button was pressed.
        SceneEvent e = d.events[i];
        const int32_t index = static_cast<int32_t>(i);
        const bool selected = selection_ == EditTarget{EditTarget::Event, index};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", i);
        if (ImGui::Selectable(label, selected, 0, {22, 0}))
            Select({EditTarget::Event, index}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        int tick = e.tick;
        ImGui::SetNextItemWidth(70);
        bool changed = ImGui::DragInt("##tick", &tick, 1.0f, 0, 65535);
        Apply(edit_, widgetGesture_, changed, [&] {
            // Limited before it is narrowed to 16 bits: a typed 70000 becomes 65535, where the
            // cast alone would make it 4464.
            e.tick = static_cast<uint16_t>(std::clamp(tick, 0, 65535));
            edit_.SetEvent(index, e);
        });
        field_tips::Show(field_tips::kEventTick);
        ImGui::SameLine();
        // An opcode beyond the known ones would index past kOpNames, so the list shows operation 0
        // for it. The event keeps its own opcode until the user chooses another.
        int op = e.opcode < kOpCount ? e.opcode : 0;
        ImGui::SetNextItemWidth(100);
        // Choosing the operation it has already keeps its arguments and records nothing.
        if (ImGui::Combo("##op", &op, kOpNames, kOpCount) && op != e.opcode) {
            // Only the tick carries over. The arguments mean something else for each operation: p1
            // is an x position in a move but an angle in a turn, so old values must not leak into
            // the new event.
            SceneEvent next{};
            next.tick = e.tick;
            next.opcode = static_cast<uint8_t>(op);
            edit_.SetEvent(index, next);
            // The rest of the row then draws the new operation's fields in this same frame, and
            // writes through them start from the new event.
            e = next;
        }
        field_tips::Show(field_tips::kEventOperation);
        // The message picker for both captions and sounds. allowStop marks the sound case: it adds
        // the "stop" entry and the files that can become new slots.
        auto slotCombo = [&](const char* id, bool allowStop) {
            // The stop value is tested before the index, and an index without a message is shown,
            // not hidden: with four messages, p1 = 9 reads "slot 9?".
            std::string preview =
                e.p1 == kStopSound && allowStop ? "stop"
                : e.p1 < d.messages.size()
                    ? std::to_string(e.p1) + ": " +
                          CaptionToUtf8(MessageBytes(d.messages[e.p1])).substr(0, 24)
                    : "slot " + std::to_string(e.p1) + "?";
            ImGui::SetNextItemWidth(180);
            if (ImGui::BeginCombo(id, preview.c_str())) {
                if (allowStop && ImGui::Selectable("stop")) {
                    e.p1 = kStopSound;
                    edit_.SetEvent(index, e);
                }
                for (size_t m = 0; m < d.messages.size(); ++m) {
                    // The number in front also keeps the entries' ImGui ids apart when two
                    // messages hold the same text.
                    const std::string text =
                        std::to_string(m) + ": " + CaptionToUtf8(MessageBytes(d.messages[m]));
                    if (ImGui::Selectable(text.c_str(), e.p1 == m)) {
                        e.p1 = static_cast<uint32_t>(m);
                        edit_.SetEvent(index, e);
                    }
                }
                // A sound from assets/sounds/ becomes a new message slot.
                for (const std::string& s : sounds) {
                    if (!allowStop) break;
                    const std::string text = "new slot: " + s;
                    if (ImGui::Selectable(text.c_str())) {
                        // A negative slot means that no message was added; the event then keeps
                        // the slot it had.
                        const int32_t slot = edit_.AddMessage(s);
                        if (slot >= 0) {
                            e.p1 = static_cast<uint32_t>(slot);
                            edit_.SetEvent(index, e);
                        }
                    }
                }
                ImGui::EndCombo();
            }
            field_tips::Show(allowStop ? field_tips::kSoundSlot : field_tips::kCaptionSlot);
        };
        // v has to be a member of this row's e: the input changes it in place, and SetEvent then
        // writes e as a whole. A value held elsewhere would never reach the document.
        auto field = [&](const char* name, uint32_t& v, int high) {
            ImGui::SameLine();
            const bool changedField = InputU32(name, v, 0, high);
            Apply(edit_, widgetGesture_, changedField, [&] { edit_.SetEvent(index, e); });
            field_tips::Show(field_tips::EventParameter(e.opcode, name));
        };
        // The same field changes its meaning with the operation: the ticks are p1 for a wait, p2
        // for a turn and p3 for a move. Operations without a case here have no arguments to show.
        switch (e.opcode) {
        case OpWait: field("ticks", e.p1, kMaxTicks); break;
        case OpMove:
            field("x", e.p1, 2047);
            field("y", e.p2, 2047);
            field("ticks", e.p3, kMaxTicks);
            break;
        case OpTurn:
            field("angle", e.p1, 511);
            field("ticks", e.p2, kMaxTicks);
            break;
        case OpCaption:
            ImGui::SameLine();
            slotCombo("##caption", false);
            field("ticks (0 = until hidden)", e.p2, kMaxTicks);
            break;
        case OpSound: {
            ImGui::SameLine();
            slotCombo("##sound", true);
            ImGui::SameLine();
            bool loop = e.flag != 0;
            if (ImGui::Checkbox("loop", &loop)) {
                e.flag = loop ? 1 : 0;
                edit_.SetEvent(index, e);
            }
            field_tips::Show(field_tips::kSoundLoop);
            break;
        }
        case OpFade:
            field("level (16 black)", e.p1, 16);
            field("ticks", e.p2, kMaxTicks);
            break;
        case OpPortal: field("portal", e.p1, kMaxPortals - 1); break;
        default: break;
        }
        ImGui::SameLine();
        // The end rows pass an index outside the list, -1 from the first and d.events.size() from
        // the last, so SwapEvents has to cope with both.
        if (ImGui::SmallButton("^")) edit_.SwapEvents(index, index - 1);
        ImGui::SameLine();
        if (ImGui::SmallButton("v")) edit_.SwapEvents(index, index + 1);
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) edit_.DeleteEvent(index);
        // The caption as the viewer will break and cut it.
        if (e.opcode == OpCaption && e.p1 < d.messages.size()) {
            // The layout works on the stored bytes of the caption, not on the UTF-8 text shown in
            // the lists.
            const CaptionLayout layout = LayoutCaptionText(MessageBytes(d.messages[e.p1]));
            ImGui::Indent(30);
            for (const std::string& line : layout.lines) {
                ImGui::TextColored({0.85f, 0.85f, 1, 1}, "| %s", line.c_str());
            }
            if (layout.cut) ImGui::TextColored({1, 0.6f, 0.2f, 1}, "(the rest is cut)");
            ImGui::Unindent(30);
        }
        ImGui::PopID();
    }
    ImGui::BeginDisabled(d.events.size() >= static_cast<size_t>(kMaxEvents));
    if (ImGui::Button("Add event")) {
        // A new event goes right after the selected one, or to the end when no event is selected.
        const int32_t at = selection_.kind == EditTarget::Event
                               ? selection_.index + 1
                               : static_cast<int32_t>(d.events.size());
        SceneEvent e{};
        // The first event of an empty scene is an end event at tick 0. Later ones are waits that
        // take the tick of the event before them: inserted at 3, the wait gets the tick of event
        // 2. Its 60 ticks last 0.96 seconds at 16 ms each.
        e.opcode = d.events.empty() ? OpEnd : OpWait;
        e.tick = d.events.empty() ? 0 : d.events[std::max(0, at - 1)].tick;
        if (e.opcode == OpWait) e.p1 = 60;
        // The new event becomes the selection, so pressing the button again adds the next one
        // behind it.
        Select({EditTarget::Event, edit_.InsertEvent(at, e)});
    }
    ImGui::EndDisabled();
    ImGui::EndChild();

    // Under the table, the timeline or the messages; a message selected elsewhere (a
    // check, a new sound slot) brings the messages to the front.
    if (ImGui::BeginTabBar("scene-lower")) {
        if (ImGui::BeginTabItem("Timeline")) {
            DrawSceneTimeline();
            ImGui::EndTabItem();
        }
        // The request is still set here because the event rows clear it only for a selected event.
        // It stays set until DrawSceneMessages has drawn the chosen row, so the tab is brought
        // forward for as long as that takes.
        const bool revealMessage = selection_.kind == EditTarget::Message && scrollToSelection_;
        if (ImGui::BeginTabItem("Messages", nullptr,
                                revealMessage ? ImGuiTabItemFlags_SetSelected : 0)) {
            DrawSceneMessages();
            ImGui::EndTabItem();
        }
        // Must come after the Timeline tab: the buttons appear only if DrawSceneTimeline has noted
        // this frame in shownFrame.
        DrawTimelineButtons();
        ImGui::EndTabBar();
    }
}

// Lists the messages as editable text. They are stored in the caption's own bytes, so each is
// converted to UTF-8 for the field and back again when it changes.
void EditApp::DrawSceneMessages() {
    const LevelDocument& d = edit_.doc();
    ImGui::Text("Messages (captions in UTF-8, sound file names)");
    ImGui::SameLine();
    ImGui::BeginDisabled(d.messages.size() >= static_cast<size_t>(kMaxMessages));
    if (ImGui::SmallButton("Add message")) Select({EditTarget::Message, edit_.AddMessage("")});
    ImGui::EndDisabled();
    ImGui::BeginChild("messages", {0, 0}, true);
    // Kept between frames, since the error arises only in the frame of the edit but has to stay
    // readable. There is room for one: a failure in another message replaces it.
    static std::string messageError;
    static int messageErrorSlot = -1;
    for (size_t m = 0; m < d.messages.size(); ++m) {
        ImGui::PushID(5000 + static_cast<int>(m));
        const int32_t index = static_cast<int32_t>(m);
        const bool selected = selection_ == EditTarget{EditTarget::Message, index};
        char label[32];
        std::snprintf(label, sizeof label, "%zu", m);
        if (ImGui::Selectable(label, selected, 0, {22, 0}))
            Select({EditTarget::Message, index}, false);
        if (selected && scrollToSelection_) {
            ImGui::SetScrollHereY(0.3f);
            scrollToSelection_ = false;
        }
        ImGui::SameLine();
        // The counter beside the field uses these stored bytes, because the limit applies to them
        // and not to the length of the UTF-8 text.
        const std::string bytes = MessageBytes(d.messages[m]);
        std::string text = CaptionToUtf8(bytes);
        const bool changed = ImGui::InputTextMultiline("##text", &text, {340, 44});
        ApplyText(edit_, "message " + std::to_string(m), changed, [&] {
            std::string converted, error;
            // Text that cannot be converted is not written, so the document keeps the last version
            // that could be.
            if (CaptionFromUtf8(text, converted, error)) {
                edit_.SetMessage(index, converted);
                // Only this message's own error is taken away; one that belongs to another slot
                // stays.
                if (messageErrorSlot == index) messageErrorSlot = -1;
            } else {
                messageError = error;
                messageErrorSlot = index;
            }
        });
        field_tips::Show(field_tips::kMessage);
        ImGui::SameLine();
        // The field keeps one byte for the terminating zero.
        ImGui::Text("%zu/%d", bytes.size(), kMessageBytes - 1);
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) edit_.DeleteMessage(index);
        if (messageErrorSlot == index)
            ImGui::TextColored({1, 0.4f, 0.4f, 1}, "%s", messageError.c_str());
        ImGui::PopID();
    }
    ImGui::EndChild();
}
