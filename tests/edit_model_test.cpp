// SPDX-License-Identifier: MIT
// The level editor's model without a window: each command and its undo, a gesture as
// one step, the checks tied to what they are about, captions as the viewer lays them
// out, the scene played by the engine, and saving as taruk-level would build.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/level_source_rewrite.h"
#include "common/level_text.h"
#include "common/utf8_path.h"
#include "edit/model/batch_script.h"
#include "edit/model/caption_text.h"
#include "edit/model/edit_paths.h"
#include "edit/model/level_checks.h"
#include "edit/model/level_edit.h"
#include "edit/model/level_files.h"
#include "edit/model/level_session.h"
#include "edit/model/recovery_file.h"
#include "edit/model/scene_playback.h"
#include "edit/model/sprite_tool.h"
#include "level_fixture.h"
#include "platform/shared/write_faults.h"
#include "platform_support.h"
#include "world/scene_script.h"

namespace {

// Exercises the editor's model from single commands up to saved files, mostly on the small level
// RichDocument builds. LevelEdit changes a document and keeps its undo history; the checks, the
// scene playback and the saving then work on plain documents. Command and history tests compare
// encoded bytes, so a change counts only if it would reach the level file. Tests that write files
// create a ScopedTempDir first and use relative names afterwards, so that order must be kept.
SceneEvent Event(uint16_t tick, uint8_t op, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0) {
    return FixtureEvent(tick, op, p1, p2, p3);
}

// A level with something of every kind, so every command has something to change.
LevelDocument RichDocument() {
    // The tests rely on these positions: sprites 0 and 1, portal 0, message 0 as the caption,
    // message 1 as the sound's file name, and events at ticks 0, 10 and 20. Another record here
    // shifts the indices they expect, such as the 2 that AddSprite returns.
    LevelDocument d = NewLevelDocument();
    d.tiles[TileIndex(5, 5)] = 2;
    d.sprites.push_back(FixtureSprite(300, 300, 10));
    d.sprites.push_back(FixtureSprite(400, 300, 11));
    d.portals.push_back(FixturePortal(7, 1, "map.dat", 2, 2, 0, 1));
    // The record and its tile are set separately because this fills the document directly;
    // LevelEdit's AddPortal does both.
    d.tiles[TileIndex(7, 1)] = TilePortal;
    d.messages.push_back(FixtureMessage("Hello"));
    d.messages.push_back(FixtureMessage("door.wav"));
    // The third argument of the caption and sound events is a message index, so deleting or
    // reordering messages must keep these in step.
    d.events = {Event(0, OpCaption, 0, 60), Event(10, OpSound, 1), Event(20, OpEnd)};
    return d;
}

std::string MessageText(const LevelDocument& d, size_t slot) {
    return std::string(d.messages[slot].text, strnlen(d.messages[slot].text, kMessageBytes));
}

// A file that cannot be opened gives an empty vector, not a failure. Two missing files would
// therefore compare equal, so a comparison needs one side known to have content.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

} // namespace

TEST(EditModel, EveryCommandChangesTheDocumentAndUndoRedoRestoreIt) {
    // Commands that add a record return its index, so their cases compare it with the expected one
    // and every case comes down to a bool.
    struct Case {
        const char* name;
        std::function<bool(LevelEdit&)> run;
    };
    const Case cases[] = {
        {"paint", [](LevelEdit& e) { return e.SetTile(3, 3, 1); }},
        {"rectangle", [](LevelEdit& e) { return e.FillRect(2, 2, 6, 4, 3, false); }},
        {"line", [](LevelEdit& e) { return e.DrawLine(2, 10, 20, 14, 4); }},
        {"fill", [](LevelEdit& e) { return e.FloodFill(10, 10, 9); }},
        {"add sprite", [](LevelEdit& e) { return e.AddSprite(500, 500, 12, 0) == 2; }},
        {"move sprite", [](LevelEdit& e) { return e.MoveSprite(0, 900, 901); }},
        {"delete sprite", [](LevelEdit& e) { return e.DeleteSprite(0); }},
        {"add portal", [](LevelEdit& e) { return e.AddPortal(9, 9) == 1; }},
        {"delete portal", [](LevelEdit& e) { return e.DeletePortal(0); }},
        {"start pose", [](LevelEdit& e) { return e.SetStart(4, 4, 128); }},
        {"colours", [](LevelEdit& e) { return e.SetColours(0x102030, 0x405060); }},
        {"autoplay", [](LevelEdit& e) { return e.SetAutoplay(true); }},
        {"add event", [](LevelEdit& e) { return e.InsertEvent(2, Event(15, OpHideCaption)) == 2; }},
        {"edit event", [](LevelEdit& e) { return e.SetEvent(0, Event(0, OpCaption, 0, 90)); }},
        {"delete event", [](LevelEdit& e) { return e.DeleteEvent(1); }},
        {"swap events", [](LevelEdit& e) { return e.SwapEvents(0, 1); }},
        {"add message", [](LevelEdit& e) { return e.AddMessage("Bye") == 2; }},
        {"edit message", [](LevelEdit& e) { return e.SetMessage(0, "Hi"); }},
        {"delete message", [](LevelEdit& e) { return e.DeleteMessage(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh edit for each case keeps the undo count at exactly 1 and stops one command from
        // disturbing the next.
        LevelEdit edit(RichDocument());
        const std::vector<uint8_t> before = EncodeLevel(edit.doc());
        ASSERT_TRUE(c.run(edit));
        const std::vector<uint8_t> after = EncodeLevel(edit.doc());
        // Without this, a command that reported success but changed nothing would pass the undo
        // and redo checks below.
        EXPECT_NE(before, after);
        EXPECT_EQ(1u, edit.undoCount());
        EXPECT_TRUE(edit.modified());
        ASSERT_TRUE(edit.Undo());
        EXPECT_EQ(before, EncodeLevel(edit.doc()));
        // Undoing back to the unedited document clears the modified state, so the flag follows the
        // position in the history and not merely whether an edit was ever made.
        EXPECT_FALSE(edit.modified());
        ASSERT_TRUE(edit.Redo());
        EXPECT_EQ(after, EncodeLevel(edit.doc()));
        // The only undone step has been redone, so nothing is left to redo.
        EXPECT_FALSE(edit.Redo());
    }
}

TEST(EditModel, RefusedAndEmptyEditsLeaveNoStep) {
    LevelEdit edit(RichDocument());
    EXPECT_FALSE(edit.SetTile(5, 5, 2)); // already 2
    EXPECT_FALSE(edit.SetTile(32, 0, 1));
    EXPECT_FALSE(edit.DeleteSprite(7));
    EXPECT_FALSE(edit.SetMessage(0, std::string(96, 'x'))); // no room for the terminator
    // The document already has two sprites, so the loop adds kMaxSprites - 2 and fills the list.
    // The next one returns -1, and the step count at the end shows that neither it nor the
    // refusals above were recorded.
    for (int i = 2; i < kMaxSprites; ++i) ASSERT_GE(edit.AddSprite(100 + i, 100, 1, 0), 0);
    EXPECT_EQ(-1, edit.AddSprite(100, 100, 1, 0));
    EXPECT_EQ(static_cast<size_t>(kMaxSprites - 2), edit.undoCount());
}

TEST(EditModel, APencilDragIsOneStepAndHistoryHasNoLimit) {
    LevelEdit edit;
    const std::vector<uint8_t> start = EncodeLevel(edit.doc());
    edit.BeginGesture();
    // Ten tiles change, columns 2 to 11 of row 8, but between BeginGesture and EndGesture they
    // collect into one step named after the command.
    for (int c = 2; c < 12; ++c) edit.SetTile(c, 8, 3);
    edit.EndGesture();
    EXPECT_EQ(1u, edit.undoCount());
    EXPECT_EQ("paint", edit.undoName());

    // A gesture that ends where it began leaves no step and no modification.
    edit.MarkSaved();
    // The state was just marked as saved, so modified() staying false shows that the gesture's net
    // change is judged. The single undo step is still the earlier drag.
    edit.BeginGesture();
    edit.MoveSprite(0, 1, 1); // no sprite: refused
    edit.SetTile(20, 20, 5);
    edit.SetTile(20, 20, 0);
    edit.EndGesture();
    EXPECT_EQ(1u, edit.undoCount());
    EXPECT_FALSE(edit.modified());

    // Visits 500 different tiles, 30 to a row from (1, 1), with values 1 to 4. A tile that already
    // has its value adds no step, so the count is not asserted. The undo loop then runs back past
    // the saved point and the drag to the bytes of the new document.
    for (int i = 0; i < 500; ++i) edit.SetTile(1 + i % 30, 1 + (i / 30) % 30, 1 + i % 4);
    while (edit.Undo()) {
    }
    EXPECT_EQ(start, EncodeLevel(edit.doc()));
    EXPECT_EQ(0u, edit.undoCount());
}

TEST(EditModel, PortalTilesAndRecordsStayTogether) {
    LevelEdit edit(RichDocument());
    edit.InsertEvent(2, Event(15, OpPortal, 0));
    ASSERT_EQ(1, edit.AddPortal(12, 12));
    edit.InsertEvent(3, Event(16, OpPortal, 1));
    EXPECT_EQ(TilePortal, edit.TileAt(12, 12));
    // Painting a wall over the first portal removes its record; the event through the
    // second portal now names it by its new number, and the event through the removed
    // one names no portal (rather than the second), which the checks report.
    ASSERT_TRUE(edit.SetTile(7, 1, 1));
    ASSERT_EQ(1u, edit.doc().portals.size());
    EXPECT_EQ(12, edit.doc().portals[0].tileX);
    EXPECT_EQ(0u, edit.doc().events[3].p1);
    EXPECT_EQ(static_cast<uint32_t>(kMaxPortals), edit.doc().events[2].p1);
    bool named = false;
    for (const LevelProblem& p : CheckLevelDocument(edit.doc(), CheckContext{})) {
        named = named || p.text.find("portal 16 does not exist") != std::string::npos;
    }
    EXPECT_TRUE(named);
    // Deleting the other portal leaves its event pointing nowhere too; undo brings both back.
    ASSERT_TRUE(edit.DeletePortal(0));
    EXPECT_EQ(static_cast<uint32_t>(kMaxPortals), edit.doc().events[3].p1);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(0u, edit.doc().events[3].p1);
    // Painting floor keeps a record: a portal may stand on an empty tile.
    ASSERT_TRUE(edit.SetTile(12, 12, 0));
    EXPECT_EQ(1u, edit.doc().portals.size());
    // Deleting a message renumbers the events that name later slots.
    ASSERT_TRUE(edit.DeleteMessage(0));
    EXPECT_EQ(0u, edit.doc().events[1].p1); // the sound, once slot 1
}

TEST(EditModel, ToolShapes) {
    // The line includes both end tiles and lists them from the first to the last.
    EXPECT_EQ((std::vector<int32_t>{TileIndex(0, 0), TileIndex(1, 1), TileIndex(2, 2)}),
              LineTiles(0, 0, 2, 2));
    EXPECT_EQ(12u, RectTiles(1, 1, 4, 4, false).size()); // 16 minus the 4 inside
    // The corners may come in either order: (4, 4) to (1, 1) still covers 16 tiles.
    EXPECT_EQ(16u, RectTiles(4, 4, 1, 1, true).size());
    // The outline of a 2 by 2 rectangle is all four of its tiles. Three are off the map, so only
    // (0, 0) remains and 1 + 3 makes 4.
    EXPECT_EQ(4u, RectTiles(-1, -1, 0, 0, false).size() + 3); // clipped to the map
    LevelDocument d = NewLevelDocument();
    for (int r = 1; r < 31; ++r) d.tiles[TileIndex(10, r)] = 2; // splits the room
    // The wall in column 10 closes off columns 1 to 9 over 30 rows, 270 tiles.
    EXPECT_EQ(static_cast<size_t>(9 * 30), FloodTiles(d.tiles, 5, 5).size());
    // Four sides of 32 count each corner twice, hence the 4 taken off. The dividing wall touches
    // the border but holds another tile value, so the fill does not enter it.
    EXPECT_EQ(static_cast<size_t>(32 * 4 - 4), FloodTiles(d.tiles, 0, 0).size()); // the border
}

TEST(EditModel, ChecksNameTheRuleAndPointAtTheRecord) {
    ScopedTempDir dir;
    WriteFileBytes("assets/map.dat", LevelFixture().Bytes()); // a level the portals may enter
    WriteFileBytes("assets/sounds/door.wav", {1});
    struct Case {
        const char* name;
        std::function<void(LevelDocument&)> change;
        bool error;
        std::string words; // the start of the first problem's text; empty: no problem
        EditTarget target;
    };
    const Case cases[] = {
        {"valid", [](LevelDocument&) {}, false, "", {}},
        {"sprite texture",
         [](LevelDocument& d) { d.sprites[1].texture = 16; },
         true,
         "sprite 1: texture 16",
         {EditTarget::Sprite, 1}},
        {"portal tile without record",
         [](LevelDocument& d) { d.tiles[TileIndex(3, 4)] = 10; },
         true,
         "tile (3, 4) is 'A'",
         {EditTarget::Tile, TileIndex(3, 4)}},
        {"start on a wall",
         [](LevelDocument& d) { d.startX = 0; },
         true,
         "start: tile (0, 2)",
         {EditTarget::Start, -1}},
        {"event order",
         [](LevelDocument& d) { d.events[1].tick = 0xFFFF; },
         true,
         "event 2 (end): tick 20",
         {EditTarget::Event, 2}},
        {"message byte",
         [](LevelDocument& d) { d.messages[0].text[1] = 9; },
         true,
         "message 0: character 2",
         {EditTarget::Message, 0}},
        {"missing sound",
         [](LevelDocument& d) { std::strcpy(d.messages[1].text, "gone.wav"); },
         false,
         "event 1 (sound): " + ShownPath("assets/sounds/gone.wav"),
         {EditTarget::Event, 1}},
        {"missing destination",
         [](LevelDocument& d) { std::strcpy(d.portals[0].destName, "nowhere.dat"); },
         false,
         "portal 0: the destination " + ShownPath("assets/nowhere.dat"),
         {EditTarget::Portal, 0}},
        {"pack slot",
         [](LevelDocument& d) { d.tiles[TileIndex(4, 4)] = 13; },
         false,
         "'D' (pack wall 13) tiles, first at (4, 4)",
         {EditTarget::Tile, TileIndex(4, 4)}},
        {"cut caption",
         [](LevelDocument& d) { std::strcpy(d.messages[0].text, "one\ntwo\nthree\nfour"); },
         false,
         "message 0, the caption of event 0",
         {EditTarget::Message, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDocument d = RichDocument();
        c.change(d);
        const std::vector<LevelProblem> problems = CheckLevelDocument(d, CheckContext{});
        if (c.words.empty()) {
            EXPECT_TRUE(problems.empty()) << problems[0].text;
            continue;
        }
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(c.error, HasErrors(problems));
        EXPECT_EQ(0u, problems[0].text.rfind(c.words, 0)) << problems[0].text;
        EXPECT_EQ(c.target, problems[0].target) << problems[0].text;
    }
    LevelDocument d = RichDocument();
    d.tiles[TileIndex(4, 4)] = 13;
    CheckContext withPack;
    withPack.packLoaded = true;
    EXPECT_TRUE(CheckLevelDocument(d, withPack).empty());
}

TEST(EditModel, EveryBrokenRuleIsListedWithTheRecordItNames) {
    LevelDocument d = RichDocument();
    d.messages[0].text[2] = 9;                  // a tab in a caption
    d.events[1] = Event(10, OpFade, 17, 0);     // beyond black
    d.sprites[1].texture = 16;                  // no such slot
    d.tiles[TileIndex(3, 4)] = TilePortal;      // a portal tile without its record
    d.tiles[TileIndex(d.startX, d.startY)] = 1; // the start inside a wall
    const std::vector<LevelProblem> problems = CheckLevelDocument(d, CheckContext{});
    // Every one is listed, as an error, whatever the order the rules are checked in.
    const std::vector<EditTarget> expected = {{EditTarget::Message, 0},
                                              {EditTarget::Event, 1},
                                              {EditTarget::Sprite, 1},
                                              {EditTarget::Tile, TileIndex(3, 4)},
                                              {EditTarget::Start, -1}};
    // The search stops at the first problem with the target, so that one has to be an error; a
    // warning listed before it would fail the test.
    for (const EditTarget& target : expected) {
        const auto found = std::find_if(problems.begin(), problems.end(),
                                        [&](const LevelProblem& p) { return p.target == target; });
        ASSERT_NE(problems.end(), found)
            << "nothing about kind " << int{target.kind} << " " << target.index;
        EXPECT_TRUE(found->error) << found->text;
    }
    // Without those faults the game takes the level.
    d = RichDocument();
    // This test lays out no asset files, so warnings about a missing sound or destination may
    // remain. Only the absence of errors is asserted.
    EXPECT_FALSE(HasErrors(CheckLevelDocument(d, CheckContext{})));
}

TEST(EditModel, CaptionsConvertAndBreakAsTheViewerShowsThem) {
    std::string bytes, error;
    ASSERT_TRUE(CaptionFromUtf8("Привет, мир №1", bytes, error)) << error;
    // The viewer's text has one byte per character in Windows-1251, so the two UTF-8 bytes of the
    // first letter become 0xCF. The literal is split before the 1 because a hex escape would
    // otherwise take that digit as part of itself.
    EXPECT_EQ("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \xB9"
              "1",
              bytes);
    EXPECT_EQ("Привет, мир №1", CaptionToUtf8(bytes));
    // A character outside the code page is refused, and the error gives its code point so that the
    // user can find it.
    EXPECT_FALSE(CaptionFromUtf8("snow ☃", bytes, error));
    EXPECT_NE(std::string::npos, error.find("U+2603"));
    // The limit is 95 bytes, since the terminator needs the 96th.
    EXPECT_FALSE(CaptionFromUtf8(std::string(96, 'a'), bytes, error));
    EXPECT_FALSE(CaptionFromUtf8("\xC3", bytes, error)); // cut short

    CaptionLayout two = LayoutCaptionText("Welcome.\nPress Tab");
    EXPECT_EQ((std::vector<std::string>{"Welcome.", "Press Tab"}), two.lines);
    EXPECT_FALSE(two.cut);
    // With no space to break at, 80 letters are split by width alone into 38, 38 and 4. Three
    // lines still fit, so nothing is cut.
    CaptionLayout wrapped = LayoutCaptionText(std::string(80, 'x'));
    ASSERT_EQ(3u, wrapped.lines.size());
    EXPECT_EQ(38u, wrapped.lines[0].size());
    EXPECT_EQ(4u, wrapped.lines[2].size());
    EXPECT_FALSE(wrapped.cut);
    EXPECT_TRUE(LayoutCaptionText("a\nb\nc\nd").cut);
    // A newline at the very end does not open a fourth line, so the text counts as complete.
    EXPECT_FALSE(LayoutCaptionText("a\nb\nc\n").cut);
    // The layout takes the viewer's bytes but returns its lines in UTF-8.
    EXPECT_EQ("Ж", LayoutCaptionText("\xC6").lines[0]);
}

TEST(EditModel, PlaySceneRunsTheEnginesScene) {
    LevelDocument d = RichDocument();
    // The checks at step 15 fall after the move and the fade have reached their targets and before
    // the end event at tick 30, while the caption is still up.
    d.events = {Event(0, OpCaption, 0, 0), Event(0, OpMove, 480, 160, 10), Event(0, OpFade, 8, 4),
                Event(30, OpEnd)};
    ScenePlayback play;
    ASSERT_TRUE(play.Start(d));
    EXPECT_EQ(160, play.view().x);
    int ticks = 0;
    // Step returns false once the scene is over, so ticks counts only the steps that left it
    // running. The bound of 100 keeps a scene that never ends from hanging the test.
    while (play.Step()) {
        ++ticks;
        if (ticks == 15) {
            SceneView v = play.view();
            EXPECT_EQ(480, v.x);
            EXPECT_EQ(160, v.y);
            EXPECT_EQ(8u, v.fade);
            EXPECT_EQ("Hello", v.caption);
        }
        ASSERT_LT(ticks, 100);
    }
    // The small range around the end event's tick 30 leaves open how the first and last steps are
    // counted.
    EXPECT_GE(ticks, 29);
    EXPECT_LE(ticks, 32);
    EXPECT_EQ(-1, play.view().portal);

    // A scene that ends through a portal says which one; the level stays.
    d.events = {Event(5, OpPortal, 0), Event(6, OpEnd)};
    // The same playback object is started again, so Start must clear the tick and the portal
    // result of the previous run.
    ASSERT_TRUE(play.Start(d));
    while (play.Step()) ASSERT_LT(play.view().tick, 100u);
    EXPECT_EQ(0, play.view().portal);

    // Without events there is no scene to play, and Start refuses.
    d.events.clear();
    EXPECT_FALSE(play.Start(d));
}

TEST(EditModel, SaveWritesWhatTarukLevelBuildsAndOpensItAgain) {
    const std::string tool = ProgramOfBuild("taruk-level");
    ASSERT_TRUE(ProgramExists(tool)) << tool << " is not built";
    ScopedTempDir dir;
    LevelDocument d = RichDocument();
    d.reserved = 0xDEADBEEF;      // kept although never read
    d.messages[0].text[10] = 'z'; // a byte after the terminator, kept too
    const LevelPaths paths = PathsForLevel("room.dat", "assets");
    EXPECT_EQ("room.txt", paths.txt);
    SaveOutcome saved = SaveLevelPair(paths, d, "", false, false);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.levelWritten);
    ASSERT_EQ(0, RunProgram(tool, {"build", "room.txt", "-o", "built.dat"}));
    EXPECT_EQ(Slurp("built.dat"), Slurp("room.dat"));
    EXPECT_EQ(EncodeLevel(d), Slurp("room.dat"));

    OpenedLevel back = ReadLevelPair(paths, "room.dat", OpenPick::Auto);
    ASSERT_EQ(OpenedLevel::Opened, back.kind) << back.message;
    EXPECT_TRUE(back.fromSource);
    EXPECT_TRUE(SameDocument(d, back.doc));
    EXPECT_EQ("assets/fresh.dat", PathsForLevel("fresh", "assets").dat);

    // A level the game rejects keeps its source only; the old level file stays, and
    // the source is what the next open shows.
    const std::vector<uint8_t> good = Slurp("room.dat");
    LevelDocument broken = d;
    broken.sprites[0].texture = 16;
    saved = SaveLevelPair(paths, broken, back.sourceText, true, true);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_FALSE(saved.levelWritten);
    EXPECT_EQ(0u, saved.rejection.rfind("sprite 0: texture 16", 0)) << saved.rejection;
    EXPECT_EQ(good, Slurp("room.dat"));
    back = ReadLevelPair(paths, "room.dat", OpenPick::Auto);
    ASSERT_EQ(OpenedLevel::Opened, back.kind) << back.message;
    EXPECT_EQ("room.txt", back.openedPath);
    EXPECT_TRUE(SameDocument(broken, back.doc));

    // A portal that arrives in a wall of its destination is an error of the checks, but
    // the game still takes this level: both files are written.
    std::filesystem::create_directory("assets");
    LevelDocument destination = NewLevelDocument();
    destination.startX = 4; // its own start off the wall the portal arrives in
    destination.tiles[TileIndex(2, 2)] = 1;
    WriteFileBytes("assets/map.dat", EncodeLevel(destination));
    const std::vector<LevelProblem> problems = CheckLevelDocument(d, CheckContext{});
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [](const LevelProblem& p) { return p.error && p.destination; }));
    EXPECT_FALSE(HasErrors(problems));
    saved = SaveLevelPair(paths, d, back.sourceText, true, true);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.levelWritten) << saved.rejection;
    EXPECT_EQ(EncodeLevel(d), Slurp("room.dat"));

    // A directory in the way: the write fails, and says which one.
    std::filesystem::create_directory("dir.dat");
    saved = SaveLevelPair(PathsForLevel("dir.dat", "assets"), d, "", false, false);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ("dir.dat", saved.failedPath);
    EXPECT_FALSE(std::filesystem::exists("dir.txt")); // neither file
}

// ---- the file model: open rules, the batch save, backups, recovery, recent files

namespace {

using Clock = std::filesystem::file_time_type::clock;

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}
std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = Slurp(path);
    return std::string(bytes.begin(), bytes.end());
}
// Sets a file's time `seconds` from now (negative: in the past).
void Age(const std::string& path, int seconds) {
    std::filesystem::last_write_time(PathFromUtf8(path),
                                     Clock::now() + std::chrono::seconds(seconds));
}
bool Exists(const std::string& path) {
    return std::filesystem::exists(PathFromUtf8(path));
}

// A source with the author's notes, and the level file it builds to.
struct Pair {
    LevelDocument doc = RichDocument();
    std::string text;
    Pair() {
        text = "# the author's notes\n" + PrintLevelText(doc);
        WriteText("room.txt", text);
        WriteFileBytes("room.dat", EncodeLevel(doc));
    }
};

// The state directory of these tests, in place of the user's.
struct ScopedStateHome {
    std::string dir = Utf8FromPath(std::filesystem::current_path()) + "/state";
    ScopedEnvironment home{kStateHomeVariable, dir};
};

} // namespace

TEST(EditFiles, OpenRules) {
    ScopedTempDir dir;
    const LevelPaths paths = PathsForLevel("room.dat", "assets");
    Pair pair;
    LevelDocument other = pair.doc;
    other.startX = 4;

    struct Case {
        const char* name;
        std::function<void()> arrange;
        OpenedLevel::Kind kind;
        const char* opened; // for Opened
        uint16_t startX;
    };
    const Case cases[] = {
        {"the pair agrees: the source", [] {}, OpenedLevel::Opened, "room.txt", 2},
        {"a hand edit not yet built: the source",
         [&] {
             WriteText("room.txt", "# the author's notes\n" + PrintLevelText(other));
             Age("room.dat", -60);
         },
         OpenedLevel::Opened, "room.txt", 4},
        {"the level file is newer and differs: ask",
         [&] {
             WriteFileBytes("room.dat", EncodeLevel(other));
             Age("room.txt", -60);
         },
         OpenedLevel::Ask, "", 0},
        {"the level file is newer but the same: the source", [&] { Age("room.txt", -60); },
         OpenedLevel::Opened, "room.txt", 2},
        {"a level file without a source", [] { std::filesystem::remove("room.txt"); },
         OpenedLevel::Opened, "room.dat", 2},
        {"a source without a level file", [] { std::filesystem::remove("room.dat"); },
         OpenedLevel::Opened, "room.txt", 2},
        {"neither",
         [] {
             std::filesystem::remove("room.dat");
             std::filesystem::remove("room.txt");
         },
         OpenedLevel::Missing, "", 0},
        {"a source with a syntax error beside its level file: ask",
         [] { WriteText("room.txt", "version 4\nstart 2 2\n"); }, OpenedLevel::Ask, "", 0},
        {"a source with a syntax error",
         [] {
             std::filesystem::remove("room.dat");
             WriteText("room.txt", "version 4\nstart 2 2\n");
         },
         OpenedLevel::Failed, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair fresh;
        c.arrange();
        const OpenedLevel o = ReadLevelPair(paths, "room.dat", OpenPick::Auto);
        ASSERT_EQ(c.kind, o.kind) << o.message;
        if (c.kind == OpenedLevel::Opened) {
            EXPECT_EQ(c.opened, o.openedPath);
            EXPECT_EQ(c.startX, o.doc.startX);
            // The text to save into is the source as read, never a reprint of it.
            EXPECT_EQ(o.fromSource ? ReadText("room.txt") : "", o.sourceText);
        }
    }

    // The question names both files; each answer opens the one chosen.
    Pair fresh;
    WriteFileBytes("room.dat", EncodeLevel(other));
    Age("room.txt", -60);
    const OpenedLevel ask = ReadLevelPair(paths, "room.dat", OpenPick::Auto);
    ASSERT_EQ(OpenedLevel::Ask, ask.kind);
    EXPECT_NE(std::string::npos, ask.message.find("room.dat is newer than room.txt"));
    EXPECT_FALSE(ask.txtTime.empty());
    EXPECT_EQ(4, ReadLevelPair(paths, "room.dat", OpenPick::Level).doc.startX);
    const OpenedLevel source = ReadLevelPair(paths, "room.dat", OpenPick::Source);
    EXPECT_EQ(2, source.doc.startX);
    EXPECT_EQ("room.txt", source.openedPath);

    EXPECT_EQ("assets/nosuch.dat: no such level; File > New makes one",
              ReadLevelPair(PathsForLevel("assets/nosuch.dat", "assets"), "assets/nosuch.dat",
                            OpenPick::Auto)
                  .message);
    WriteText("broken.txt", "version 4\nstart 2 2\n");
    const OpenedLevel broken =
        ReadLevelPair(PathsForLevel("broken.txt", "assets"), "broken.txt", OpenPick::Auto);
    EXPECT_EQ(0u, broken.message.rfind("broken.txt:2", 0)) << broken.message;
}

TEST(EditFiles, ASaveWritesBothFilesOrNeither) {
    ScopedTempDir dir;
    const LevelPaths paths = PathsForLevel("room.txt", "assets");
    Pair pair;
    LevelDocument edited = pair.doc;
    edited.tiles[TileIndex(3, 3)] = 4;

    // Each write of the batch fails in turn, as on a full disk: no file changes, no
    // temporary file stays, and the failure names the write.
    for (const std::string target : {"room.txt.bak", "room.dat.bak", "room.dat", "room.txt"}) {
        SCOPED_TRACE(target);
        SetBeforeLevelWrite([&](const std::string& path) {
            if (path == target) taruk_platform::SetWriteFaults({0, 0, false});
        });
        const SaveOutcome out = SaveLevelPair(paths, edited, pair.text, false, false);
        SetBeforeLevelWrite(nullptr);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(target, out.failedPath);
        const std::string message = DescribeSave(paths, out);
        EXPECT_NE(std::string::npos, message.find("cannot write " + target + ": ")) << message;
        EXPECT_EQ(pair.text, ReadText("room.txt"));
        EXPECT_EQ(EncodeLevel(pair.doc), Slurp("room.dat"));
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(2u, files) << "only room.txt and room.dat";
    }

    // A rename that fails part-way (the source's name taken by a directory once every
    // file is written): the level file already renamed gets its old bytes back.
    SetBeforeLevelWrite([&](const std::string& path) {
        if (!path.empty()) return;
        std::filesystem::rename("room.txt", "kept.txt");
        std::filesystem::create_directories("room.txt/in-the-way");
    });
    const SaveOutcome renamed = SaveLevelPair(paths, edited, pair.text, true, true);
    SetBeforeLevelWrite(nullptr);
    EXPECT_FALSE(renamed.ok);
    EXPECT_EQ("room.txt", renamed.failedPath);
    EXPECT_EQ(EncodeLevel(pair.doc), Slurp("room.dat"));
    std::filesystem::remove_all("room.txt");
    std::filesystem::rename("kept.txt", "room.txt");

    // The first save of a session keeps what it replaces; later ones leave the backups.
    LevelSession session;
    session.Adopt(paths, ReadLevelPair(paths, "room.txt", OpenPick::Auto));
    session.edit.SetTile(3, 3, 4);
    ASSERT_TRUE(session.Save().ok);
    EXPECT_EQ(pair.text, ReadText("room.txt.bak"));
    EXPECT_EQ(EncodeLevel(pair.doc), Slurp("room.dat.bak"));
    EXPECT_EQ(EncodeLevel(session.edit.doc()), Slurp("room.dat"));
    session.edit.SetTile(4, 4, 4);
    ASSERT_TRUE(session.Save().ok);
    EXPECT_EQ(pair.text, ReadText("room.txt.bak"));
    EXPECT_EQ(EncodeLevel(pair.doc), Slurp("room.dat.bak"));

    // The history survives a save: undo goes back past it.
    EXPECT_FALSE(session.edit.modified());
    ASSERT_TRUE(session.edit.Undo());
    ASSERT_TRUE(session.edit.Undo());
    EXPECT_TRUE(SameDocument(pair.doc, session.edit.doc()));
    EXPECT_TRUE(session.edit.modified());
}

TEST(EditFiles, RecoveryFileFollowsTheUnsavedChanges) {
    ScopedTempDir dir;
    ScopedStateHome state;
    const LevelPaths paths = PathsForLevel("room.txt", "assets");
    Pair pair;
    Age("room.txt", -60);
    Age("room.dat", -60);
    LevelSession session;
    session.Adopt(paths, ReadLevelPair(paths, "room.txt", OpenPick::Auto));
    const std::string recovery = session.recoveryPath();
    EXPECT_EQ(0u, recovery.rfind(state.dir + "/taruk/recovery/", 0)) << recovery;
    EXPECT_NE(std::string::npos, recovery.find("room.txt"));

    // Written a quiet second after the last change...
    session.edit.SetTile(3, 3, 4);
    session.Autosave(10000);
    session.Autosave(10999);
    EXPECT_FALSE(std::filesystem::exists(recovery));
    session.Autosave(11000);
    ASSERT_TRUE(std::filesystem::exists(recovery));
    FoundRecovery found = FindRecovery(paths.txt, paths.dat);
    ASSERT_TRUE(found.found);
    EXPECT_TRUE(SameDocument(session.edit.doc(), found.doc));
    EXPECT_FALSE(CompareLevels(pair.doc, found.doc).empty());
    // ...and within 4 s of the first unwritten one however busy the author is.
    for (int64_t t = 20000; t <= 23500; t += 500) {
        session.edit.SetTile(4 + static_cast<int32_t>((t - 20000) / 500), 5, 3);
        session.Autosave(t);
    }
    session.Autosave(24000);
    EXPECT_TRUE(SameDocument(session.edit.doc(), FindRecovery(paths.txt, paths.dat).doc));

    // Back to what was saved: no recovery. A save removes it too.
    session.edit.SetTile(9, 9, 2);
    session.Autosave(30000);
    session.Autosave(31000);
    ASSERT_TRUE(std::filesystem::exists(recovery));
    ASSERT_TRUE(session.Save().ok);
    EXPECT_FALSE(std::filesystem::exists(recovery));
    session.edit.Undo();
    session.Autosave(40000);
    session.Autosave(41000);
    ASSERT_TRUE(std::filesystem::exists(recovery));
    session.edit.Redo();
    session.Autosave(50000);
    session.Autosave(51000);
    EXPECT_FALSE(std::filesystem::exists(recovery));

    // A recovery older than the level is work saved or given up since.
    std::string error;
    session.edit.SetTile(9, 9, 3);
    ASSERT_TRUE(session.WriteRecoveryNow(error)) << error;
    Age(recovery, -30);
    EXPECT_FALSE(FindRecovery(paths.txt, paths.dat).found);

    // A new level without a name has a recovery file of its own, offered at the next
    // start, taken over when restored, and gone once it is saved under a name.
    LevelSession fresh;
    fresh.StartNew();
    fresh.edit.SetTile(6, 6, 2);
    ASSERT_TRUE(fresh.WriteRecoveryNow(error)) << error;
    std::vector<FoundRecovery> untitled = FindUntitledRecoveries();
    ASSERT_EQ(1u, untitled.size());
    EXPECT_TRUE(SameDocument(fresh.edit.doc(), untitled[0].doc));
    LevelSession restored;
    restored.AdoptRecoveredNew(untitled[0]);
    EXPECT_TRUE(restored.edit.modified());
    EXPECT_TRUE(SameDocument(fresh.edit.doc(), restored.edit.doc()));
    EXPECT_EQ(untitled[0].path, restored.recoveryPath());
    ASSERT_TRUE(restored.SaveAs(PathsForLevel("named.dat", "assets")).ok);
    EXPECT_TRUE(FindUntitledRecoveries().empty());
    EXPECT_EQ(EncodeLevel(fresh.edit.doc()), Slurp("named.dat"));

    // The recent list: the last ten, newest first, each once, absolute.
    for (const char* name : {"l0.dat", "l1.dat", "l2.dat", "l3.dat", "l4.dat", "l5.dat", "l6.dat",
                             "l7.dat", "l8.dat", "l9.dat", "l10.dat", "l11.dat"}) {
        ASSERT_TRUE(RememberRecentFile(name, error)) << error;
    }
    ASSERT_TRUE(RememberRecentFile("l5.dat", error));
    const std::vector<std::string> recent = ReadRecentFiles();
    ASSERT_EQ(10u, recent.size());
    EXPECT_EQ(AbsolutePath("l5.dat"), recent[0]);
    EXPECT_EQ(AbsolutePath("l11.dat"), recent[1]);
    EXPECT_EQ(AbsolutePath("l2.dat"), recent[9]);
}

// Every name the editor is given or finds is UTF-8 and must reach the system as the same
// letters: a level in a folder named in three scripts, with the state and settings
// folders under a user's name in two more, is saved, opened, recovered, listed and
// remembered there.
TEST(EditFiles, NamesBeyondAsciiReachTheFilesUnchanged) {
    ScopedTempDir dir;
    const std::string folder =
        "\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 \xc3\xa4 \xe9\x96\xa2"; // Карта ä 関
    const std::string home =
        Utf8FromPath(dir.path()) + "/\xd0\x98\xd0\xbc\xd1\x8f \xc3\xbc"; // Имя ü
    ScopedEnvironment state(kStateHomeVariable, home);
    ASSERT_TRUE(MakeDirectories(folder));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder)));
    const LevelPaths paths = PathsForLevel(
        folder + "/\xd0\xba\xd0\xbe\xd0\xbc\xd0\xbd\xd0\xb0\xd1\x82\xd0\xb0.txt", "assets");
    const LevelDocument doc = RichDocument();
    const SaveOutcome saved = SaveLevelPair(paths, doc, "", false, false);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(Exists(paths.txt) && Exists(paths.dat));
    EXPECT_TRUE(PathExists(paths.txt) && PathExists(paths.dat));
    EXPECT_FALSE(PathExists(folder + "/other.txt"));
    EXPECT_NE(kNoFileTime, FileWriteTime(paths.dat));
    EXPECT_NE("(no such file)", FileTimeText(paths.dat));
    const std::string absolute = AbsolutePath(paths.txt);
    EXPECT_TRUE(PathExists(absolute)) << absolute;
    EXPECT_EQ(absolute.size() - paths.txt.size(), absolute.rfind(paths.txt)) << absolute;
    Age(paths.txt, -60);
    Age(paths.dat, -60);

    LevelSession session;
    session.Adopt(paths, ReadLevelPair(paths, paths.txt, OpenPick::Auto));
    ASSERT_TRUE(SameDocument(doc, session.edit.doc()));
    std::string error;
    session.edit.SetTile(3, 3, 4);
    ASSERT_TRUE(session.WriteRecoveryNow(error)) << error;
    EXPECT_EQ(0u, session.recoveryPath().rfind(home + "/taruk/recovery/", 0));
    EXPECT_TRUE(Exists(session.recoveryPath())) << session.recoveryPath();
    const FoundRecovery found = FindRecovery(paths.txt, paths.dat);
    ASSERT_TRUE(found.found);
    EXPECT_TRUE(SameDocument(session.edit.doc(), found.doc));
    ASSERT_TRUE(session.Save().ok);
    EXPECT_FALSE(Exists(found.path));

    LevelSession fresh;
    fresh.StartNew();
    fresh.edit.SetTile(6, 6, 2);
    ASSERT_TRUE(fresh.WriteRecoveryNow(error)) << error;
    const std::vector<FoundRecovery> untitled = FindUntitledRecoveries();
    ASSERT_EQ(1u, untitled.size());
    EXPECT_EQ(fresh.recoveryPath(), untitled[0].path);
    EXPECT_TRUE(SameDocument(fresh.edit.doc(), untitled[0].doc));

    ASSERT_TRUE(RememberRecentFile(paths.dat, error)) << error;
    EXPECT_TRUE(Exists(home + "/taruk/recent"));
    EXPECT_EQ(std::vector<std::string>{AbsolutePath(paths.dat)}, ReadRecentFiles());

    // The settings folder, named by the user's roaming folder, likewise.
    ScopedEnvironment config(kConfigHomeVariable, home + "/config");
    EXPECT_EQ(home + "/config/taruk", EditorConfigDirectory());
    ASSERT_TRUE(MakeDirectories(EditorConfigDirectory()));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(home + "/config/taruk")));
}

TEST(EditModel, ATextFieldsEditIsOneStepThatAnyOtherEditEnds) {
    LevelEdit edit(RichDocument());
    edit.TextEdit("message 0");
    edit.SetMessage(0, "H");
    edit.TextEdit("message 0");
    edit.SetMessage(0, "Ho");
    // A map click while the field still has the focus is a step of its own.
    edit.SetTile(3, 3, 1);
    edit.TextEdit("message 0");
    edit.SetMessage(0, "Hop");
    edit.EndTextEdit("message 0");
    EXPECT_EQ(3u, edit.undoCount());
    EXPECT_EQ("edit message", edit.undoName());
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ("Ho", MessageText(edit.doc(), 0));
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(0, edit.TileAt(3, 3));
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ("Hello", MessageText(edit.doc(), 0));

    // Typed and typed back, or the value it had: nothing recorded.
    LevelEdit same(RichDocument());
    same.TextEdit("message 1");
    same.SetMessage(1, "door.wav");
    same.EndTextEdit("message 1");
    same.TextEdit("message 0");
    same.SetMessage(0, "Hellx");
    same.TextEdit("message 0");
    same.SetMessage(0, "Hello");
    same.EndTextEdit();
    EXPECT_FALSE(same.SetEvent(0, same.doc().events[0]));
    EXPECT_EQ(0u, same.undoCount());
    EXPECT_FALSE(same.modified());
}

// ---- the batch mode

namespace {

struct BatchRunResult {
    int code;
    std::string out, err;
};
BatchRunResult Batch(const std::string& script, const std::string& level = "room.txt") {
    BatchRunResult r;
    r.code = RunBatchScript("s.txt", script, level, "assets", r.out, r.err);
    return r;
}
} // namespace

TEST(EditBatch, EachCommandFamilyEditsAndSaves) {
    ScopedTempDir dir;
    struct Case {
        const char* script;
        std::function<void(LevelDocument&)> expect; // the change from RichDocument
    };
    const Case cases[] = {
        {"paint 3 4 2\nsave", [](LevelDocument& d) { d.tiles[TileIndex(3, 4)] = 2; }},
        {"rect 6 6 8 7 9\nsave",
         [](LevelDocument& d) {
             for (int32_t i : RectTiles(6, 6, 8, 7, true)) d.tiles[i] = 9;
         }},
        {"rect 8 8 11 11 3 outline # a comment\nsave",
         [](LevelDocument& d) {
             for (int32_t i : RectTiles(8, 8, 11, 11, false)) d.tiles[i] = 3;
         }},
        {"rect 10 10 14 14 3 outline\nfill 12 12 4\nsave",
         [](LevelDocument& d) {
             for (int32_t i : RectTiles(10, 10, 14, 14, false)) d.tiles[i] = 3;
             for (int32_t i : RectTiles(11, 11, 13, 13, true)) d.tiles[i] = 4;
         }},
        {"sprite add 500 600 12 1.5\nsprite move 0 100 110\nsprite delete 1\nsave",
         [](LevelDocument& d) {
             d.sprites[0].x = 100;
             d.sprites[0].y = 110;
             d.sprites.erase(d.sprites.begin() + 1);
             d.sprites.push_back(FixtureSprite(500, 600, 12, 0x18000));
         }},
        {"portal add 9 9 gallery.dat 3 4 128 cut\nportal move 0 7 2\nsave",
         [](LevelDocument& d) {
             d.tiles[TileIndex(7, 1)] = 0;
             d.tiles[TileIndex(7, 2)] = TilePortal;
             d.portals[0].tileY = 2;
             d.tiles[TileIndex(9, 9)] = TilePortal;
             d.portals.push_back(FixturePortal(9, 9, "gallery.dat", 3, 4, 128, 0));
         }},
        {"paint 12 3 4\ncopy 12 3 14 4\nrotate\npaste 20 10\nsave", // 3x2 turned to 2x3
         [](LevelDocument& d) {
             d.tiles[TileIndex(12, 3)] = 4;
             d.tiles[TileIndex(21, 10)] = 4;
         }},
        {"paint 12 3 4\ncopy 12 3 13 3\nflip x\npaste 20 10\nflip y\nflip x\npaste 20 20\nsave",
         [](LevelDocument& d) {
             d.tiles[TileIndex(12, 3)] = 4;
             d.tiles[TileIndex(21, 10)] = 4;
             d.tiles[TileIndex(20, 20)] = 4;
         }},
        {"cut 5 5 5 5\npaste 6 6\nsave",
         [](LevelDocument& d) {
             d.tiles[TileIndex(5, 5)] = 0;
             d.tiles[TileIndex(6, 6)] = 2;
         }},
        {"cut 5 5 5 5\npaste 6 6\nundo\nsave", // the paste is one step
         [](LevelDocument& d) { d.tiles[TileIndex(5, 5)] = 0; }},
        {"brush 3\npaint 20 20 9\nbrush 1\npaint 12 3 9\nsave",
         [](LevelDocument& d) {
             for (int32_t i : RectTiles(19, 19, 21, 21, true)) d.tiles[i] = 9;
             d.tiles[TileIndex(12, 3)] = 9;
         }},
        {"portal arrival 0 5 6 384\nsave",
         [](LevelDocument& d) {
             d.portals[0].destX = 5;
             d.portals[0].destY = 6;
             d.portals[0].destAngle = 384;
         }},
        {"start 6 7 256\npaint 1 1 3\nundo\nundo\nredo\nsave",
         [](LevelDocument& d) {
             d.startX = 6;
             d.startY = 7;
             d.startAngle = 256;
         }},
        {"#only a check\n\ncheck", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Pair pair;
        const BatchRunResult r = Batch(c.script);
        ASSERT_EQ(0, r.code) << r.err;
        LevelDocument expected = pair.doc;
        if (c.expect) {
            c.expect(expected);
            EXPECT_EQ(EncodeLevel(expected), Slurp("room.dat"));
            EXPECT_NE(std::string::npos, r.out.find("Saved room.txt and room.dat")) << r.out;
            // The source saved builds to the level file saved.
            LevelDocument fromText;
            std::string error;
            ASSERT_TRUE(ParseLevelText(ReadText("room.txt"), fromText, error)) << error;
            EXPECT_TRUE(SameDocument(expected, fromText));
        } else {
            EXPECT_EQ(EncodeLevel(expected), Slurp("room.dat"));
            EXPECT_EQ(pair.text, ReadText("room.txt"));
            EXPECT_EQ("ok\n", r.out.substr(r.out.size() - 3));
        }
    }

    // new, save-as, open: a level made from nothing, then one saved under a new name.
    const BatchRunResult made = Batch(
        "new fresh.txt\npaint 4 4 2\nsave\nopen fresh.dat\npaint 5 5 3\nsave-as copy.dat", "");
    ASSERT_EQ(0, made.code) << made.err;
    LevelDocument expected = NewLevelDocument();
    expected.tiles[TileIndex(4, 4)] = 2;
    EXPECT_EQ(EncodeLevel(expected), Slurp("fresh.dat"));
    expected.tiles[TileIndex(5, 5)] = 3;
    EXPECT_EQ(EncodeLevel(expected), Slurp("copy.dat"));
    EXPECT_TRUE(std::filesystem::exists("copy.txt"));
}

TEST(EditBatch, AnErrorNamesTheLineAndSavesNothing) {
    ScopedTempDir dir;
    struct Case {
        const char* script;
        const char* level;
        const char* error;
    };
    const Case cases[] = {
        {"paint 3 3 1\nsave\njump 3\nsave", "room.txt", "s.txt:3: unknown command 'jump'"},
        {"paint 3 3 1\nsave\npaint 3 32 1", "room.txt", "s.txt:3: row '32' is not a number 0..31"},
        {"paint 3 x 1", "room.txt", "s.txt:1: row 'x' is not a number 0..31"},
        {"paint 3 3 16", "room.txt", "s.txt:1: tile code '16' is not a number 0..15"},
        {"rect 1 1 2 2", "room.txt", "s.txt:1: usage: rect COL0 ROW0 COL1 ROW1 CODE [outline]"},
        {"sprite delete 2", "room.txt", "s.txt:1: sprite '2' is not a number 0..1"},
        {"portal add 9 9 map.dat\nportal move 1 7 1", "room.txt",
         "s.txt:2: portal 1 cannot stand on (7, 1): portal 0 stands there"},
        {"portal move 0 5 5", "room.txt",
         "s.txt:1: portal 0 cannot stand on (5, 5): it is '2' (wooden wall), and a portal tile "
         "moves only onto '.' (empty)"},
        {"paste 3 3", "room.txt", "s.txt:1: nothing to paste: copy or cut a region first"},
        {"brush 6", "room.txt", "s.txt:1: brush size '6' is not a number 1..5"},
        {"copy 3 3 3 32", "room.txt", "s.txt:1: row '32' is not a number 0..31"},
        {"portal arrival 0 5 32 0", "room.txt", "s.txt:1: arrival row '32' is not a number 0..31"},
        {"portal arrival 0 5 6", "room.txt", "s.txt:1: usage: portal arrival N X Y ANGLE"},
        {"undo", "room.txt", "s.txt:1: nothing to undo"},
        {"paint 1 1 0\nsprite add 100 100 16", "room.txt",
         "s.txt:2: slot '16' is not a number 0..15"},
        {"paint 2 2 1\nsave", "room.txt", "s.txt:2: the game would reject this level (start"},
        {"open nosuch.dat", "", "s.txt:1: nosuch.dat: no such level; `new PATH` makes one"},
        {"paint 1 1 1", "", "s.txt:1: no level is open"},
        {"new room.dat", "", "s.txt:1: room.dat: a level is there already"},
        {"check", "missing.txt", "missing.txt: no such level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Pair pair;
        const BatchRunResult r = Batch(c.script, c.level);
        EXPECT_EQ(1, r.code);
        EXPECT_EQ(0u, r.err.rfind(c.error, 0)) << r.err;
        EXPECT_EQ(pair.text, ReadText("room.txt"));
        EXPECT_EQ(EncodeLevel(pair.doc), Slurp("room.dat"));
        EXPECT_FALSE(std::filesystem::exists("room.txt.bak"));
    }

    // A level file newer than its differing source is the user's question, not the
    // script's: it stops.
    Pair pair;
    LevelDocument other = pair.doc;
    other.startX = 4;
    WriteFileBytes("room.dat", EncodeLevel(other));
    Age("room.txt", -60);
    const BatchRunResult r = Batch("paint 3 3 1\nsave");
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("room.dat is newer than room.txt")) << r.err;
}

// The saved source keeps the author's text: one tile painted changes one map row and
// one byte of the level file. This needs the in-place rewrite of the source; while the
// tools still print a source afresh on every save, the test says so and is skipped.
TEST(EditBatch, PaintingOneTileChangesOneLineAndOneByte) {
    ScopedTempDir dir;
    const std::string demo =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets/map.txt").string();
    const std::string text = ReadText(demo);
    ASSERT_FALSE(text.empty()) << demo;
    LevelDocument doc;
    std::string error;
    ASSERT_TRUE(ParseLevelText(text, doc, error)) << error;
    if (RewriteLevelSource(text, doc) == PrintLevelText(doc)) {
        GTEST_SKIP() << "RewriteLevelSource still prints the source afresh";
    }
    std::filesystem::create_directory("assets");
    WriteText("assets/map.txt", text);
    WriteFileBytes("assets/map.dat", EncodeLevel(doc));
    const int32_t column = 10, row = 20;
    ASSERT_EQ(0, doc.tiles[TileIndex(column, row)]);
    std::string out, err;
    ASSERT_EQ(
        0, RunBatchScript("s.txt", "paint 10 20 1\nsave\n", "assets/map.txt", "assets", out, err))
        << err;

    auto lines = [](const std::string& t) {
        std::vector<std::string> v;
        for (size_t at = 0; at < t.size();) {
            const size_t end = std::min(t.find('\n', at), t.size());
            v.push_back(t.substr(at, end - at));
            at = end + 1;
        }
        return v;
    };
    const std::vector<std::string> before = lines(text), after = lines(ReadText("assets/map.txt"));
    ASSERT_EQ(before.size(), after.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(before[changed[0]].substr(0, column) + "1" + before[changed[0]].substr(column + 1),
              after[changed[0]]);
    const std::vector<uint8_t> a = EncodeLevel(doc), b = Slurp("assets/map.dat");
    ASSERT_EQ(a.size(), b.size());
    size_t bytes = 0;
    for (size_t i = 0; i < a.size(); ++i) bytes += a[i] != b[i] ? 1 : 0;
    EXPECT_EQ(1u, bytes);
    EXPECT_EQ(1, b[kLevelHeaderBytes + TileIndex(column, row)]);
    // Open and save without an edit: both files stay byte for byte.
    const std::string savedText = ReadText("assets/map.txt");
    ASSERT_EQ(0, RunBatchScript("s.txt", "save\n", "assets/map.txt", "assets", out, err)) << err;
    EXPECT_EQ(savedText, ReadText("assets/map.txt"));
    EXPECT_EQ(b, Slurp("assets/map.dat"));
}

TEST(EditModel, TheSpriteToolSnapsFindsAndStopsAtTheLimit) {
    const struct {
        float wx, wy;
        bool free;
        int32_t x, y;
    } places[] = {
        {10, 70, false, 32, 96},      // the centre of tile (0, 1)
        {127.9f, 64, false, 96, 96},  // the tile's far edge is still that tile
        {10.7f, 70.2f, true, 10, 70}, // Alt: where the mouse is
        {-5, 3000, false, 32, 2047},  // off the map: kept on it
        {2100, -1, true, 2047, 0},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p.wx << ", " << p.wy << (p.free ? " free" : ""));
        const SpritePlace at = SpriteToolPosition(p.wx, p.wy, p.free);
        EXPECT_EQ(p.x, at.x);
        EXPECT_EQ(p.y, at.y);
    }

    LevelEdit edit(RichDocument()); // sprites at (300, 300) and (400, 300)
    EXPECT_EQ(0, SpriteAt(edit.doc(), 320, 280));
    EXPECT_EQ(-1, SpriteAt(edit.doc(), 330, 300)); // 0.47 tiles away
    std::string refusal;
    const int32_t added = PlaceSprite(edit, {320, 300}, 12, 0x8000, refusal);
    EXPECT_EQ(2, added);
    EXPECT_TRUE(refusal.empty());
    EXPECT_EQ(2, SpriteAt(edit.doc(), 310, 300)); // the top-most of two
    EXPECT_EQ(12u, edit.doc().sprites[2].texture);
    EXPECT_EQ(0x8000, edit.doc().sprites[2].scale);
    edit.Undo();
    EXPECT_EQ(2u, edit.doc().sprites.size()); // one step

    while (edit.doc().sprites.size() < static_cast<size_t>(kMaxSprites)) {
        ASSERT_GE(PlaceSprite(edit, {100, 100}, 10, 0, refusal), 0);
    }
    const std::vector<uint8_t> full = EncodeLevel(edit.doc());
    EXPECT_EQ(-1, PlaceSprite(edit, {100, 100}, 10, 0, refusal));
    EXPECT_EQ("32 of 32 sprites: delete one first", refusal);
    EXPECT_EQ(full, EncodeLevel(edit.doc()));
}

// ---- portals: moving one, and what its destination holds

TEST(EditModel, APortalMovesWithItsTileAsOneStepOrNotAtAll) {
    LevelDocument d = RichDocument(); // portal 0 on its own tile (7, 1), a wall at (5, 5)
    d.portals.push_back(FixturePortal(10, 10, "map.dat", 2, 2)); // 1: hidden on an open door
    d.tiles[TileIndex(10, 10)] = TileDoorOpen;
    d.portals.push_back(FixturePortal(12, 12, "map.dat", 2, 2)); // 2: hidden on floor
    d.tiles[TileIndex(6, 6)] = TileDoorOpen;
    d.tiles[TileIndex(9, 9)] = TileDoorClosed;
    d.tiles[TileIndex(8, 8)] = TilePortal; // a portal tile whose record is missing
    d.events.insert(d.events.begin() + 2, Event(15, OpPortal, 1));
    const std::string wall =
        "it is '2' (wooden wall), and a portal tile moves only onto '.' (empty)";
    struct Case {
        int32_t portal, column, row;
        PortalMove verdict;
        const char* refusal;        // after "portal N cannot stand on (C, R): "
        uint8_t leftBehind, landed; // the codes of the old and the new tile after the move
    };
    const Case cases[] = {
        {0, 3, 3, PortalMove::Allowed, "", TileEmpty, TilePortal},
        {0, 8, 8, PortalMove::Allowed, "", TileEmpty, TilePortal},
        {1, 3, 3, PortalMove::Allowed, "", TileDoorOpen, TileEmpty}, // the door stays
        {2, 6, 6, PortalMove::Allowed, "", TileEmpty, TileDoorOpen},
        {0, 5, 5, PortalMove::Blocked, wall.c_str(), 0, 0},
        {0, 6, 6, PortalMove::Blocked,
         "it is '6' (open door), and a portal tile moves only onto '.' (empty)", 0, 0},
        {2, 9, 9, PortalMove::Blocked,
         "it is '5' (closed door), and a portal stands on '.' (empty), '6' (open door) or 'A' "
         "(portal)",
         0, 0},
        {0, 10, 10, PortalMove::OtherPortal, "portal 1 stands there", 0, 0},
        {1, 32, 3, PortalMove::Outside, "it is off the map", 0, 0},
        {0, 7, 1, PortalMove::Unchanged, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "portal " << c.portal << " to " << c.column << ", " << c.row);
        LevelEdit edit(d);
        const PortalRecord before = d.portals[c.portal];
        EXPECT_EQ(c.verdict, JudgePortalMove(d, c.portal, c.column, c.row));
        const std::string refusal = DescribePortalMove(d, c.portal, c.column, c.row);
        const bool moves = c.verdict == PortalMove::Allowed;
        EXPECT_EQ(moves, edit.MovePortal(c.portal, c.column, c.row));
        if (!moves) {
            const std::string expected = *c.refusal == 0
                                             ? std::string()
                                             : "portal " + std::to_string(c.portal) +
                                                   " cannot stand on (" + std::to_string(c.column) +
                                                   ", " + std::to_string(c.row) + "): " + c.refusal;
            EXPECT_EQ(expected, refusal);
            EXPECT_TRUE(SameDocument(d, edit.doc()));
            EXPECT_EQ(0u, edit.undoCount());
            continue;
        }
        EXPECT_EQ("", refusal);
        const LevelDocument& moved = edit.doc();
        EXPECT_EQ(c.leftBehind, moved.tiles[TileIndex(before.tileX, before.tileY)]);
        EXPECT_EQ(c.landed, moved.tiles[TileIndex(c.column, c.row)]);
        EXPECT_EQ(c.column, moved.portals[c.portal].tileX);
        EXPECT_EQ(c.row, moved.portals[c.portal].tileY);
        // Nothing else changes: the destination, the other records, the scene through it.
        LevelDocument expected = d;
        expected.portals[c.portal].tileX = static_cast<uint8_t>(c.column);
        expected.portals[c.portal].tileY = static_cast<uint8_t>(c.row);
        expected.tiles[TileIndex(before.tileX, before.tileY)] = c.leftBehind;
        expected.tiles[TileIndex(c.column, c.row)] = c.landed;
        EXPECT_TRUE(SameDocument(expected, moved));
        // One step, undone and redone whole; the level stays one the game takes.
        EXPECT_EQ(1u, edit.undoCount());
        EXPECT_EQ("move portal", edit.undoName());
        ASSERT_TRUE(edit.Undo());
        EXPECT_TRUE(SameDocument(d, edit.doc()));
        ASSERT_TRUE(edit.Redo());
        EXPECT_TRUE(SameDocument(expected, edit.doc()));
    }
    EXPECT_EQ(PortalMove::NoPortal, JudgePortalMove(d, 3, 3, 3));
    EXPECT_EQ("there is no portal 3", DescribePortalMove(d, 3, 3, 3));
}

TEST(EditModel, DestinationChecksAndTheArrivalMapReadEachLevelOnce) {
    ScopedTempDir dir;
    LevelDocument gallery = NewLevelDocument();
    gallery.tiles[TileIndex(5, 6)] = 1;
    WriteFileBytes("assets/gallery.dat", EncodeLevel(gallery));
    LevelDocument broken = NewLevelDocument();
    broken.startX = 0; // starts in its wall: the game rejects it
    WriteFileBytes("assets/broken.dat", EncodeLevel(broken));

    struct Case {
        const char* dest;
        uint16_t x, y;
        const char* problem; // the portal's destination check, "" for none
        bool error;
        const char* unusable; // why the pop-up shows no map, "" when it shows one
        const char* refusal;  // why the pop-up's pick is refused
    };
    const Case cases[] = {
        {"nowhere.dat", 2, 2, "portal 0: the destination assets/nowhere.dat is not there", false,
         "assets/nowhere.dat is not there", "assets/nowhere.dat is not there"},
        {"broken.dat", 2, 2, "portal 0: the game rejects assets/broken.dat: start", false,
         "the game rejects assets/broken.dat: start", "the game rejects assets/broken.dat: start"},
        {"gallery.dat", 5, 6, "portal 0: the arrival tile (5, 6) in assets/gallery.dat is '1'",
         true, "", "the arrival tile (5, 6) in assets/gallery.dat is '1'"},
        {"GALLERY.DAT", 5, 7, "", false, "", ""}, // found ignoring letter case
        // Back into the level itself: judged on the document (room.dat is not even saved).
        {"room.dat", 5, 5, "portal 0: the arrival tile (5, 5) in assets/room.dat is '2'", true, "",
         "the arrival tile (5, 5) in assets/room.dat is '2'"},
        {"room.dat", 3, 3, "", false, "", ""},
    };
    // The messages name paths as the system writes them (backslashes on Windows).
    auto startsWith = [](const std::string& text, const char* prefix) {
        return text.rfind(ShownPath(prefix), 0) == 0;
    };
    DestinationLevels cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest << " at " << c.x << ", " << c.y);
        LevelDocument d = NewLevelDocument();
        d.tiles[TileIndex(5, 5)] = 2;
        d.tiles[TileIndex(7, 1)] = TilePortal;
        d.portals.push_back(FixturePortal(7, 1, c.dest, c.x, c.y, 0, 1));
        CheckContext ctx;
        ctx.selfName = "room.dat";
        ctx.destinations = &cache;
        std::vector<LevelProblem> about;
        for (const LevelProblem& p : CheckLevelDocument(d, ctx)) {
            if (p.destination) about.push_back(p);
        }
        if (*c.problem == 0) {
            EXPECT_TRUE(about.empty()) << about[0].text;
        } else {
            ASSERT_EQ(1u, about.size());
            EXPECT_TRUE(startsWith(about[0].text, c.problem)) << about[0].text;
            EXPECT_EQ(c.error, about[0].error);
            EXPECT_EQ((EditTarget{EditTarget::Portal, 0}), about[0].target);
            EXPECT_FALSE(HasErrors(about)); // the game still takes this level
        }
        const ArrivalMap map = ReadArrivalMap(d, d.portals[0], ctx);
        EXPECT_TRUE(startsWith(map.unusable, c.unusable) &&
                    (*c.unusable != 0) == !map.unusable.empty())
            << map.unusable;
        const std::string refusal = ArrivalRefusal(map, d.portals[0]);
        EXPECT_TRUE(startsWith(refusal, c.refusal) && (*c.refusal != 0) == !refusal.empty())
            << refusal;
        if (map.unusable.empty()) {
            const LevelDocument& shown = std::string(c.dest) == "room.dat" ? d : gallery;
            EXPECT_TRUE(SameDocument(shown, map.level.doc));
        }
    }
    // Every check and pop-up above read each existing file once.
    EXPECT_EQ(2u, cache.reads());
    EXPECT_FALSE(cache.Refresh());
    EXPECT_EQ(2u, cache.reads());

    // A destination changed, made or deleted on disk is read again at the next refresh.
    LevelDocument d = NewLevelDocument();
    d.tiles[TileIndex(7, 1)] = TilePortal;
    d.portals.push_back(FixturePortal(7, 1, "gallery.dat", 5, 6, 0, 1));
    CheckContext ctx;
    ctx.destinations = &cache;
    auto destinationProblems = [&] {
        size_t n = 0;
        for (const LevelProblem& p : CheckLevelDocument(d, ctx)) n += p.destination ? 1 : 0;
        return n;
    };
    EXPECT_EQ(1u, destinationProblems());
    gallery.tiles[TileIndex(5, 6)] = 0;
    WriteFileBytes("assets/gallery.dat", EncodeLevel(gallery));
    Age("assets/gallery.dat", 5);
    EXPECT_EQ(1u, destinationProblems()); // not looked at until the refresh
    EXPECT_TRUE(cache.Refresh());
    EXPECT_EQ(3u, cache.reads());
    EXPECT_EQ(0u, destinationProblems());
    std::filesystem::remove("assets/gallery.dat");
    EXPECT_TRUE(cache.Refresh());
    EXPECT_EQ(1u, destinationProblems());
    WriteFileBytes("assets/nowhere.dat", EncodeLevel(gallery));
    EXPECT_TRUE(cache.Refresh()); // nowhere.dat, asked for above, has come
    EXPECT_EQ(4u, cache.reads());
}
