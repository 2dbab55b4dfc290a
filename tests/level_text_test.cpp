// SPDX-License-Identifier: MIT
// The level source format and taruk-level: every file that decodes comes back byte
// for byte through dump and build, hand-written sources build the intended bytes,
// errors name their line, and the loader's rules are worded by record and field.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "built_programs.h"
#include "common/level_document.h"
#include "common/level_rules_text.h"
#include "common/level_text.h"
#include "level_cases.h"
#include "level_fixture.h"

namespace {

// Checks the level text against the binary level it stands for, in both directions, then the
// wording of errors and the command-line tool. RoundTrip takes bytes to a document, to text and
// back, while Build goes from text to bytes; LevelFixture supplies the bytes to compare with. When
// a step fails, both return an empty vector, so no partly built level is compared. The error
// tables match only the beginning of a message. The tool test works through files, and its later
// steps use files that earlier ones wrote or renamed, so its order is fixed.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes, std::string& text) {
    LevelDocument doc;
    std::string error;
    if (!DecodeLevel(bytes.data(), bytes.size(), doc, error)) {
        ADD_FAILURE() << "decode: " << error;
        return {};
    }
    text = PrintLevelText(doc);
    LevelDocument again;
    if (!ParseLevelText(text, again, error)) {
        ADD_FAILURE() << "parse: " << error << "\n" << text;
        return {};
    }
    return EncodeLevel(again);
}

std::vector<uint8_t> Build(const std::string& source, std::string& error) {
    LevelDocument doc;
    if (!ParseLevelText(source, doc, error)) return {};
    return EncodeLevel(doc);
}

// Each row is 33 characters with its line feed, and the error cases cut the string by that:
// substr(0, 33 * 5) keeps five rows and substr(33) drops row 0. There must be 32 rows for the line
// numbers there to hold.
const std::string kMapRows = [] {
    std::string rows;
    for (int r = 0; r < 32; ++r)
        rows +=
            (r == 0 || r == 31) ? std::string(32, '1') + "\n" : "1" + std::string(30, '.') + "1\n";
    return rows;
}();

} // namespace

TEST(LevelText, DumpThenBuildGivesTheSameBytes) {
    std::vector<std::pair<std::string, LevelFixture>> files;
    for (const LevelCase& c : kLevelAcceptCases) {
        LevelFixture f;
        c.edit(f);
        files.emplace_back(c.name, f);
    }
    // What the loader ignores or rejects is kept just as well.
    LevelFixture odd = FullLevelFixture();
    odd.ceilingColour = 0xFF000001;
    odd.reserved = 0x80000000;
    odd.SetTile(7, 7, 200);
    odd.sprites[3].distanceSq = -77;
    odd.sprites[4].reserved = 0xFFFFFFFF;
    odd.sprites[5].scale = -3;
    odd.portals[2].reserved = 9;
    // The literal holds 18 bytes and its own terminator, 19 in all. memcpy is needed because
    // strcpy would stop at the zero after "a.dat" and lose the leftovers, which encoding must give
    // back.
    const char tail[] = "a.dat\0old name\\\"\x01\xff"; // leftovers after the terminator
    std::memcpy(odd.portals[1].destName, tail, sizeof(tail));
    odd.events[0] = FixtureEvent(0, 9, 1, 2, 3, 4);
    // A plain "end" line names no parameters, so the 5, 7 and 1 set here can only survive if the
    // printer writes them out in another way.
    odd.events[1] = FixtureEvent(1, OpEnd, 5, 0, 7, 1);
    // 0xFFFFFFFF is what "sound stop" builds, and a last value of 1 is "loop"; with a second
    // parameter and a last value of 2, neither short form would restore this event.
    odd.events[2] = FixtureEvent(2, OpSound, 0xFFFFFFFF, 1, 0, 2);
    std::memcpy(odd.messages[0].text, "\xc0\xe1\n\t\x7f\"\\ \0tail", 14);
    // Fills the text to its last byte. A quoted message holds at most 95 characters and the
    // terminating zero, so these 96 need a form that also keeps the zero missing.
    std::memset(odd.messages[1].text, 'z', 96);
    files.emplace_back("ignored and rejected fields", odd);
    LevelFixture v1;
    v1.version = 1;
    // No matching records are added, so 5, 6 and 7 have to be kept as numbers of their own, not
    // worked out from the lists.
    v1.portalCountField = 5;
    v1.eventCountField = 6;
    v1.messageCountField = 7;
    v1.sceneFlags = 8;
    v1.sprites = {FixtureSprite(160 << 16, 12345, 1)};
    files.emplace_back("version 1 with every ignored field set", v1);
    LevelFixture wide;
    wide.width = 64;
    wide.height = 0;
    files.emplace_back("width and height", wide);

    for (const auto& [name, fixture] : files) {
        const std::vector<uint8_t> bytes = fixture.Bytes();
        std::string text;
        EXPECT_EQ(bytes, RoundTrip(bytes, text)) << name << "\n" << text;
    }
}

TEST(LevelText, SourceBuildsTheIntendedBytes) {
    // In the first message the backslashes are doubled, so the level parser itself meets the
    // escapes and turns each into one byte; the fixture below has the same bytes written with C++
    // escapes.
    const std::string source = "# a level\nversion 4\nstart 3 4 128\nceiling 0x102030\n"
                               "floor 0x0A0B0C\nflags 1\n\nmap\n" +
                               kMapRows +
                               "sprite 300 400 11 0x10000\n"
                               "sprite 10 20 2 0 distance=5 reserved=0x7\n"
                               "event 0 caption 0 120\n"
                               "event 0 sound 1 loop\n"
                               "event 3 move 100 200 30\n"
                               "event 9 sound stop\n"
                               "event 10 end\n"
                               "message 0 \"\\xCF\\xF0\\xE8\\xE2\\xE5\\xF2\\nline \\\"two\\\"\"\n"
                               "message 1 \"wind.wav\"   # sound\n";
    LevelFixture f;
    f.startX = 3;
    f.startY = 4;
    f.startAngle = 128;
    f.ceilingColour = 0x102030;
    f.floorColour = 0x0A0B0C;
    f.sceneFlags = 1;
    f.sprites = {FixtureSprite(300, 400, 11, 0x10000), FixtureSprite(10, 20, 2, 0)};
    // The options distance= and reserved= set fields that the four values of a sprite line leave
    // out; 0x7 and 7 are the same number.
    f.sprites[1].distanceSq = 5;
    f.sprites[1].reserved = 7;
    // "loop" is the last value 1 and "stop" the slot 0xFFFFFFFF; the parameters a line leaves out
    // must come out as the fixture's defaults.
    f.events = {FixtureEvent(0, OpCaption, 0, 120), FixtureEvent(0, OpSound, 1, 0, 0, 1),
                FixtureEvent(3, OpMove, 100, 200, 30), FixtureEvent(9, OpSound, 0xFFFFFFFF),
                FixtureEvent(10, OpEnd)};
    f.messages = {FixtureMessage("\xcf\xf0\xe8\xe2\xe5\xf2\nline \"two\""),
                  FixtureMessage("wind.wav")};
    std::string error;
    EXPECT_EQ(f.Bytes(), Build(source, error)) << error;

    const std::string portals =
        "version 2\nstart 2 2 0\nmap\n" + kMapRows + "portal 5 6 \"next.dat\" 1 2 256 1\n";
    LevelFixture g;
    g.version = 2;
    g.portals = {FixturePortal(5, 6, "next.dat", 1, 2, 256, 1)};
    EXPECT_EQ(g.Bytes(), Build(portals, error)) << error;
}

TEST(LevelText, ErrorsNameTheLine) {
    const std::string head = "version 4\nstart 2 2 0\nmap\n" + kMapRows; // 35 lines
    struct {
        std::string source;
        std::string error;
    } cases[] = {
        {"", "1: the source is empty"},
        {"start 1 1 0\n", "1: the first statement of a level source is \"version N\" (N is 1..4)"},
        {"version 5\n", "1: version: \"5\" is not a number in 1..4"},
        {"version 4\nmap\n" + kMapRows, "34: \"start COLUMN ROW ANGLE\" is missing"},
        {"version 4\nstart 1 1\n", "2: \"start\" takes 3 values"},
        {"version 4\nstart 1 1 0\nmap\n1111\n", "4: map row 0 has 4 characters, not 32"},
        {"version 4\nstart 1 1 0\nmap\n" + kMapRows.substr(0, 33 * 5),
         "8: the map (line 3) has 5 rows, not 32: rows 5..31 are missing"},
        {head + "sprite 1 2 3\n", "36: sprite needs X Y TEXTURE SCALE"},
        {head + "sprite 1 2 3 4 size=3\n", "36: unknown option \"size\""},
        {head + "event 0 jump 4\n", "36: unknown opcode \"jump\""},
        {head + "event 0 wait\n", "36: wait takes 1 parameter"},
        {head + "event 70000 end\n", "36: event tick: \"70000\" is not a number in 0..65535"},
        {head + "message 1 \"x\"\n", "36: message slot 1 is out of order"},
        {head + "message 0 \"\xd0\"\n", "36: byte 0xD0 is not UTF-8: the source is read as UTF-8 "
                                        "(write a code page 1251 byte as \\xD0)"},
        {head + "message 0 \"open\n", "36: a string is not closed"},
        {head + "message 0 \"" + std::string(97, 'm') + "\"\n",
         "36: message 0 has 97 characters; a message holds at most 95 characters and the "
         "terminating zero"},
        {head + "portal 1 1 \"" + std::string(33, 'n') + "\" 1 1 0 0\n",
         "36: portal destination has 33 characters; a level name has at most 31 and the "
         "terminating zero"},
        {head + "flags 1\nflags 0\n", "37: \"flags\" is given twice"},
        {"version 3\nstart 2 2 0\nflags 1\n", "3: the scene flags are read in version 4 only"},
        {"version 1\nstart 2 2 0\nportal 1 1 \"a.dat\" 1 1 0 0\n",
         "3: version 1 files hold no portals"},
        {"version 4\nstart 2 2 0\nmap\n" + std::string(32, '?') + "\n" + kMapRows.substr(33),
         "4: tile (0, 0) is '?' but no tile line gives its code"},
        {head + "tile 3 3 99\n", "36: tile (3, 3) is not marked '?'"},
        {head + "bogus 1\n", "36: unknown line \"bogus\""},
    };
    for (const auto& c : cases) {
        std::string error;
        LevelDocument doc;
        EXPECT_FALSE(ParseLevelText(c.source, doc, error)) << c.error;
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the whole message; text after the expected words is allowed.
        EXPECT_EQ(0u, error.rfind(c.error, 0))
            << "expected \"" << c.error << "\", got \"" << error << "\"";
    }
}

TEST(LevelText, RulesAreWordedByRecordAndField) {
    // One staging area on the heap serves all cases; each ParseLevel call is given it again, so
    // what an earlier level left there must not change a later verdict.
    auto staging = std::make_unique<LoaderStaging>();
    struct {
        void (*edit)(LevelFixture&);
        const char* words;
    } cases[] = {
        {[](LevelFixture& l) {
             l.sprites = {FixtureSprite(1, 1, 1), FixtureSprite(1, 1, 1), FixtureSprite(1, 1, 1),
                          FixtureSprite(1, 1, 16)};
         },
         "sprite 3: texture 16 is above 15"},
        {[](LevelFixture& l) { l.sprites = {FixtureSprite(-4, 1, 1)}; },
         "sprite 0: x -4 is outside 0..2047"},
        {[](LevelFixture& l) { l.magic[0] = 'X'; }, "header: magic is \"XKLV\", not \"TKLV\""},
        {[](LevelFixture& l) { l.SetTile(3, 4, 16); }, "tile (3, 4): code 16 is above 15"},
        {[](LevelFixture& l) {
             // The tile has to be a portal tile for the first record to pass; the fault is then
             // the second record on the same tile.
             l.SetTile(5, 5, TilePortal);
             l.portals = {FixturePortal(5, 5, "a.dat", 1, 1), FixturePortal(5, 5, "b.dat", 1, 1)};
         },
         "portal 1: tile (5, 5) already has portal 0"},
        {[](LevelFixture& l) { l.messages = {FixtureMessage("a\tb")}; },
         "message 0: byte 9 at offset 1 is a control character"},
        {[](LevelFixture& l) {
             l.events = {FixtureEvent(0, OpMove, 100, 100, 1), FixtureEvent(0, OpWait, 5)};
         },
         "event 1: the last event is wait, not end"},
        {[](LevelFixture& l) { l.SetTile(2, 2, TileGlass); },
         "arrival: tile (2, 2) has code 8, not 0, 6 or 10"},
    };
    for (const auto& c : cases) {
        LevelFixture f;
        c.edit(f);
        const std::vector<uint8_t> bytes = f.Bytes();
        ByteSource source = MemorySource(bytes.data(), bytes.size());
        StagedLevel staged;
        // kUseStartPose makes the arrival tile come from the level's own start; the last case
        // counts on the fixture starting at (2, 2), where it puts the glass.
        const std::string words =
            DescribeLevelCheck(ParseLevel(source, *staging, kUseStartPose, 0, 0, staged));
        EXPECT_EQ(0u, words.rfind(c.words, 0))
            << "expected \"" << c.words << "\", got \"" << words << "\"";
    }
}

// The command itself: exit codes and what it prints. It runs through a POSIX shell; on
// Windows scripts/run-windows-tests.sh drives the tool.
#ifndef _WIN32
TEST(LevelTool, BuildDumpCheck) {
    const std::string tool = BuiltProgram("taruk-level");
    SKIP_UNLESS_BUILT(tool);
    ScopedTempDir dir;
    auto run = [&](const std::string& args, std::string* out = nullptr) {
        // Each run overwrites out.txt and err.txt, so output needed later must be renamed before
        // the next run.
        const std::string command = tool + " " + args + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        if (out != nullptr) {
            auto slurp = [](const char* path) {
                std::ifstream in(path, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            };
            *out = slurp("out.txt") + "|" + slurp("err.txt"); // standard output | error
        }
        // The exit code can be read only after a normal exit; anything else gives -1, which none
        // of the checks expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    LevelFixture full = FullLevelFixture();
    WriteFileBytes("full.dat", full.Bytes());
    std::string out;
    ASSERT_EQ(0, run("dump full.dat", &out)) << out;
    std::rename("out.txt", "full.txt");
    EXPECT_EQ(0, run("build full.txt -o again.dat"));
    std::ifstream again("again.dat", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(again)),
                               std::istreambuf_iterator<char>());
    EXPECT_EQ(full.Bytes(), bytes);
    EXPECT_EQ(0, run("check again.dat", &out));
    EXPECT_EQ("ok\n|", out);

    LevelFixture bad;
    bad.sprites = {FixtureSprite(1, 1, 1), FixtureSprite(1, 1, 1), FixtureSprite(1, 1, 1),
                   FixtureSprite(1, 1, 16)};
    WriteFileBytes("bad.dat", bad.Bytes());
    EXPECT_EQ(1, run("check bad.dat", &out));
    EXPECT_EQ("sprite 3: texture 16 is not a texture slot; write 0..15 (the generated pictures: "
              "10 lamp, 11 barrel, 12 pillar)\n|",
              out);
    EXPECT_EQ(0, run("dump bad.dat", &out)) << "a rejected file still dumps";
    EXPECT_NE(std::string::npos,
              out.find("bad.dat: note: the game rejects this file: sprite 3: texture 16 is not a "
                       "texture slot; write 0..15 (the generated pictures: 10 lamp, 11 barrel, 12 "
                       "pillar) (taruk-level check bad.dat lists every problem)\n"))
        << out;
    std::rename("out.txt", "bad.txt");
    EXPECT_EQ(1, run("build bad.txt -o bad2.dat", &out));
    // 46 is the line of sprite 3 in the dumped text, so a change to the printer's layout moves
    // this number.
    EXPECT_EQ("|bad.txt:46: sprite 3: texture 16 is not a texture slot; write 0..15 (the generated "
              "pictures: 10 lamp, 11 barrel, 12 pillar)\n"
              "bad.txt: 1 error the game would reject; bad2.dat not written\n",
              out);
    // Has to come before the next run, which writes this very file with --no-check.
    EXPECT_NE(0, access("bad2.dat", F_OK)) << "nothing written";
    EXPECT_EQ(0, run("build bad.txt -o bad2.dat --no-check"));

    WriteFileBytes("empty.dat", {});
    // A folder can be opened like a file on some POSIX systems and fails only on reading, so it
    // has its own message, unlike the missing file.
    std::filesystem::create_directory("folder.dat");
    EXPECT_EQ(1, run("check empty.dat", &out));
    EXPECT_EQ("header: the file is empty\n|", out);
    EXPECT_EQ(1, run("check missing.dat", &out));
    EXPECT_EQ("file: cannot be opened: No such file or directory\n|", out);
    EXPECT_EQ(1, run("check folder.dat", &out));
    EXPECT_EQ("file: cannot be opened: is a directory, not a file\n|", out);
    EXPECT_EQ(1, run("dump empty.dat", &out));
    EXPECT_EQ(1, run("build folder.dat -o x.dat", &out));
    EXPECT_EQ("|folder.dat: is a directory, not a file\n", out);
    EXPECT_EQ(1, run("frobnicate x", &out));
}
#endif // _WIN32
