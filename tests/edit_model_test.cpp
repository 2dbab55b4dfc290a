// The level editor's model without a window: each command and its undo, a gesture as
// one step, the checks tied to what they are about, captions as the viewer lays them
// out, the scene played by the engine, and saving as taruk-level would build.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/level_text.h"
#include "edit/model/caption_text.h"
#include "edit/model/level_checks.h"
#include "edit/model/level_edit.h"
#include "edit/model/level_files.h"
#include "edit/model/scene_playback.h"
#include "level_fixture.h"
#include "world/scene_script.h"

namespace {

SceneEvent Event(uint16_t tick, uint8_t op, uint32_t p1 = 0, uint32_t p2 = 0, uint32_t p3 = 0) {
    return FixtureEvent(tick, op, p1, p2, p3);
}

// A level with something of every kind, so every command has something to change.
LevelDocument RichDocument() {
    LevelDocument d = NewLevelDocument();
    d.tiles[TileIndex(5, 5)] = 2;
    d.sprites.push_back(FixtureSprite(300, 300, 10));
    d.sprites.push_back(FixtureSprite(400, 300, 11));
    d.portals.push_back(FixturePortal(7, 1, "map.dat", 2, 2, 0, 1));
    d.tiles[TileIndex(7, 1)] = TilePortal;
    d.messages.push_back(FixtureMessage("Hello"));
    d.messages.push_back(FixtureMessage("door.wav"));
    d.events = {Event(0, OpCaption, 0, 60), Event(10, OpSound, 1), Event(20, OpEnd)};
    return d;
}

std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

} // namespace

TEST(EditModel, EveryCommandChangesTheDocumentAndUndoRedoRestoreIt) {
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
        LevelEdit edit(RichDocument());
        const std::vector<uint8_t> before = EncodeLevel(edit.doc());
        ASSERT_TRUE(c.run(edit));
        const std::vector<uint8_t> after = EncodeLevel(edit.doc());
        EXPECT_NE(before, after);
        EXPECT_EQ(1u, edit.undoCount());
        EXPECT_TRUE(edit.modified());
        ASSERT_TRUE(edit.Undo());
        EXPECT_EQ(before, EncodeLevel(edit.doc()));
        EXPECT_FALSE(edit.modified());
        ASSERT_TRUE(edit.Redo());
        EXPECT_EQ(after, EncodeLevel(edit.doc()));
        EXPECT_FALSE(edit.Redo());
    }
}

TEST(EditModel, RefusedAndEmptyEditsLeaveNoStep) {
    LevelEdit edit(RichDocument());
    EXPECT_FALSE(edit.SetTile(5, 5, 2)); // already 2
    EXPECT_FALSE(edit.SetTile(32, 0, 1));
    EXPECT_FALSE(edit.DeleteSprite(7));
    EXPECT_FALSE(edit.SetMessage(0, std::string(96, 'x'))); // no room for the terminator
    for (int i = 2; i < kMaxSprites; ++i) ASSERT_GE(edit.AddSprite(100 + i, 100, 1, 0), 0);
    EXPECT_EQ(-1, edit.AddSprite(100, 100, 1, 0));
    EXPECT_EQ(static_cast<size_t>(kMaxSprites - 2), edit.undoCount());
}

TEST(EditModel, APencilDragIsOneStepAndHistoryHasNoLimit) {
    LevelEdit edit;
    const std::vector<uint8_t> start = EncodeLevel(edit.doc());
    edit.BeginGesture();
    for (int c = 2; c < 12; ++c) edit.SetTile(c, 8, 3);
    edit.EndGesture();
    EXPECT_EQ(1u, edit.undoCount());
    EXPECT_EQ("paint", edit.undoName());

    // A gesture that ends where it began leaves no step and no modification.
    edit.MarkSaved();
    edit.BeginGesture();
    edit.MoveSprite(0, 1, 1); // no sprite: refused
    edit.SetTile(20, 20, 5);
    edit.SetTile(20, 20, 0);
    edit.EndGesture();
    EXPECT_EQ(1u, edit.undoCount());
    EXPECT_FALSE(edit.modified());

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
    // second portal now names it by its new number.
    ASSERT_TRUE(edit.SetTile(7, 1, 1));
    ASSERT_EQ(1u, edit.doc().portals.size());
    EXPECT_EQ(12, edit.doc().portals[0].tileX);
    EXPECT_EQ(0u, edit.doc().events[3].p1);
    // Painting floor keeps a record: a portal may stand on an empty tile.
    ASSERT_TRUE(edit.SetTile(12, 12, 0));
    EXPECT_EQ(1u, edit.doc().portals.size());
    // Deleting a message renumbers the events that name later slots.
    ASSERT_TRUE(edit.DeleteMessage(0));
    EXPECT_EQ(0u, edit.doc().events[1].p1); // the sound, once slot 1
}

TEST(EditModel, ToolShapes) {
    EXPECT_EQ((std::vector<int32_t>{TileIndex(0, 0), TileIndex(1, 1), TileIndex(2, 2)}),
              LineTiles(0, 0, 2, 2));
    EXPECT_EQ(12u, RectTiles(1, 1, 4, 4, false).size()); // 16 minus the 4 inside
    EXPECT_EQ(16u, RectTiles(4, 4, 1, 1, true).size());
    EXPECT_EQ(4u, RectTiles(-1, -1, 0, 0, false).size() + 3); // clipped to the map
    LevelDocument d = NewLevelDocument();
    for (int r = 1; r < 31; ++r) d.tiles[TileIndex(10, r)] = 2; // splits the room
    EXPECT_EQ(static_cast<size_t>(9 * 30), FloodTiles(d.tiles, 5, 5).size());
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
        const char* words; // the start of the first problem's text
        EditTarget target;
    };
    const Case cases[] = {
        {"valid", [](LevelDocument&) {}, false, nullptr, {}},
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
         "event 1 (sound): assets/sounds/gone.wav",
         {EditTarget::Event, 1}},
        {"missing destination",
         [](LevelDocument& d) { std::strcpy(d.portals[0].destName, "nowhere.dat"); },
         false,
         "portal 0: the destination assets/nowhere.dat",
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
        if (c.words == nullptr) {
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
    for (const EditTarget& target : expected) {
        const auto found = std::find_if(problems.begin(), problems.end(),
                                        [&](const LevelProblem& p) { return p.target == target; });
        ASSERT_NE(problems.end(), found)
            << "nothing about kind " << int{target.kind} << " " << target.index;
        EXPECT_TRUE(found->error) << found->text;
    }
    // Without those faults the game takes the level.
    d = RichDocument();
    EXPECT_FALSE(HasErrors(CheckLevelDocument(d, CheckContext{})));
}

TEST(EditModel, CaptionsConvertAndBreakAsTheViewerShowsThem) {
    std::string bytes, error;
    ASSERT_TRUE(CaptionFromUtf8("Привет, мир №1", bytes, error)) << error;
    EXPECT_EQ("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \xB9"
              "1",
              bytes);
    EXPECT_EQ("Привет, мир №1", CaptionToUtf8(bytes));
    EXPECT_FALSE(CaptionFromUtf8("snow ☃", bytes, error));
    EXPECT_NE(std::string::npos, error.find("U+2603"));
    EXPECT_FALSE(CaptionFromUtf8(std::string(96, 'a'), bytes, error));
    EXPECT_FALSE(CaptionFromUtf8("\xC3", bytes, error)); // cut short

    CaptionLayout two = LayoutCaptionText("Welcome.\nPress Tab");
    EXPECT_EQ((std::vector<std::string>{"Welcome.", "Press Tab"}), two.lines);
    EXPECT_FALSE(two.cut);
    CaptionLayout wrapped = LayoutCaptionText(std::string(80, 'x'));
    ASSERT_EQ(3u, wrapped.lines.size());
    EXPECT_EQ(38u, wrapped.lines[0].size());
    EXPECT_EQ(4u, wrapped.lines[2].size());
    EXPECT_FALSE(wrapped.cut);
    EXPECT_TRUE(LayoutCaptionText("a\nb\nc\nd").cut);
    EXPECT_FALSE(LayoutCaptionText("a\nb\nc\n").cut);
    EXPECT_EQ("Ж", LayoutCaptionText("\xC6").lines[0]);
}

TEST(EditModel, PlaySceneRunsTheEnginesScene) {
    LevelDocument d = RichDocument();
    d.events = {Event(0, OpCaption, 0, 0), Event(0, OpMove, 480, 160, 10), Event(0, OpFade, 8, 4),
                Event(30, OpEnd)};
    ScenePlayback play;
    ASSERT_TRUE(play.Start(d));
    EXPECT_EQ(160, play.view().x);
    int ticks = 0;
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
    EXPECT_GE(ticks, 29);
    EXPECT_LE(ticks, 32);
    EXPECT_EQ(-1, play.view().portal);

    // A scene that ends through a portal says which one; the level stays.
    d.events = {Event(5, OpPortal, 0), Event(6, OpEnd)};
    ASSERT_TRUE(play.Start(d));
    while (play.Step()) ASSERT_LT(play.view().tick, 100u);
    EXPECT_EQ(0, play.view().portal);

    d.events.clear();
    EXPECT_FALSE(play.Start(d));
}

TEST(EditModel, SaveWritesWhatTarukLevelBuildsAndOpensItAgain) {
    const std::string tool = std::string(TARUK_BUILD_DIR) + "/taruk-level";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " is not built";
    ScopedTempDir dir;
    LevelDocument d = RichDocument();
    d.reserved = 0xDEADBEEF;      // kept although never read
    d.messages[0].text[10] = 'z'; // a byte after the terminator, kept too
    const LevelPaths paths = PathsForLevel("room.dat", "assets");
    EXPECT_EQ("room.txt", paths.txt);
    std::string error;
    ASSERT_TRUE(SaveLevel(d, paths, false, error)) << error;
    ASSERT_EQ(0, std::system((tool + " build room.txt -o built.dat").c_str()));
    EXPECT_EQ(Slurp("built.dat"), Slurp("room.dat"));
    EXPECT_EQ(EncodeLevel(d), Slurp("room.dat"));
    EXPECT_FALSE(std::filesystem::exists("room.dat.tmp"));

    LevelDocument back;
    ASSERT_EQ(OpenResult::Opened, OpenLevel(paths, back, error)) << error;
    EXPECT_TRUE(SameDocument(d, back));
    std::remove("room.dat"); // the source alone opens as well
    ASSERT_EQ(OpenResult::Opened, OpenLevel(paths, back, error)) << error;
    EXPECT_TRUE(SameDocument(d, back));
    EXPECT_EQ(OpenResult::New, OpenLevel(PathsForLevel("fresh", "assets"), back, error));
    EXPECT_EQ("assets/fresh.dat", PathsForLevel("fresh", "assets").dat);

    // A level the game rejects keeps its source only; the old level file stays.
    ASSERT_TRUE(SaveLevel(d, paths, false, error)) << error;
    const std::vector<uint8_t> good = Slurp("room.dat");
    LevelDocument broken = d;
    broken.sprites[0].texture = 16;
    bool written = true;
    std::string rejection;
    ASSERT_TRUE(SaveCheckedLevel(broken, paths, written, rejection, error)) << error;
    EXPECT_FALSE(written);
    EXPECT_EQ(0u, rejection.rfind("sprite 0: texture 16", 0)) << rejection;
    EXPECT_EQ(good, Slurp("room.dat"));
    LevelDocument fromSource;
    const std::vector<uint8_t> source = Slurp("room.txt");
    ASSERT_TRUE(ParseLevelText(std::string(source.begin(), source.end()), fromSource, error));
    EXPECT_TRUE(SameDocument(broken, fromSource));
    ASSERT_TRUE(SaveCheckedLevel(d, paths, written, rejection, error));
    EXPECT_TRUE(written);
    EXPECT_TRUE(rejection.empty());

    WriteFileBytes("bad.dat", {'T', 'K', 'L', 'V', 9, 0});
    EXPECT_EQ(OpenResult::Failed, OpenLevel(PathsForLevel("bad.dat", "assets"), back, error));
    EXPECT_NE(std::string::npos, error.find("bad.dat"));
    // A directory in the way: the write fails and the old file stays.
    std::filesystem::create_directory("dir.dat");
    EXPECT_FALSE(SaveLevel(d, PathsForLevel("dir.dat", "assets"), false, error));
}
