// SPDX-License-Identifier: MIT
// What taruk-level tells an author: broken sources and the exact messages they get (the
// line, the source's words, what would be accepted), every problem of a level at once,
// agreement with the game's loader, UTF-8 captions both ways, and the warnings.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/level_rules.h"
#include "common/level_text.h"
#include "common/level_warnings.h"
#include "common/text_cp1251.h"
#include "level_cases.h"
#include "level_fixture.h"
#include "platform/platform.h"

namespace {

// A walled 32x32 map whose rows can be edited before they are joined.
struct MapText {
    // One string per map row, 32 characters each and without a line end, so a tile is reached as
    // rows[row][column], with both indexes in 0..31.
    std::vector<std::string> rows;
    MapText() {
        for (int r = 0; r < 32; ++r) {
            // Rows 0 and 31 are solid wall; the rows between have a wall at each end and 30 empty
            // tiles, 1 + 30 + 1 = 32 characters.
            rows.push_back(r == 0 || r == 31 ? std::string(32, '1')
                                             : "1" + std::string(30, '.') + "1");
        }
    }
    // Takes the column first, as the level sources do, though the rows are indexed the other way
    // round. Neither value is checked, so both must be in 0..31. Returning the object lets calls
    // be chained on a temporary, which lives until the end of the full expression, long enough for
    // Head() to read it.
    MapText& Set(int column, int row, char c) {
        rows[row][column] = c;
        return *this;
    }
    // Each row comes out as 33 bytes, 32 tiles and a line end. The cases below rely on that width:
    // substr(33) drops exactly the first row, and substr(0, 33) keeps exactly that row.
    std::string Text() const {
        std::string s;
        for (const std::string& r : rows) s += r + "\n";
        return s;
    }
};

// "version 4", "start 2 2 0", "map" and its rows: lines 1..35, so records begin at 36.
std::string Head(const MapText& map = MapText()) {
    return "version 4\nstart 2 2 0\nmap\n" + map.Text();
}

// Every diagnostic of a source, errors and warnings, formatted as taruk-level prints them.
std::vector<std::string> Diagnose(const std::string& source, const LevelAssets& assets = {}) {
    LevelDocument doc;
    LevelSourceLines lines;
    std::vector<LevelDiagnostic> list;
    // The rules and warnings need a parsed document, so a source that fails to parse yields just
    // what the parser put in the list. A parse that succeeds can still leave a level full of
    // errors, which the two checks then find.
    if (ParseLevelSource(source, doc, lines, list)) {
        const auto rules = CheckLevelRules(doc, &lines);
        const auto warnings = CheckLevelWarnings(doc, &lines, assets);
        // The rules' and the warnings' findings join the parser's in one list, so a test sees
        // errors and warnings together as an author would.
        list.insert(list.end(), rules.begin(), rules.end());
        list.insert(list.end(), warnings.begin(), warnings.end());
        // The two checks run one after the other, so their findings have to be merged into one
        // order before they are compared with the expected text.
        SortDiagnostics(list);
    }
    std::vector<std::string> out;
    // The fixed name my.txt stands in front of each message; no file of that name is read, as the
    // source is passed in as a string.
    for (const LevelDiagnostic& d : list) out.push_back(FormatDiagnostic("my.txt", d));
    return out;
}

// Puts a line end after each entry, so an empty list becomes an empty string and a comparison of
// two results covers the number, the order and the wording of the messages at once.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& line : v) s += line + "\n";
    return s;
}

} // namespace

TEST(LevelDiagnostics, BrokenSourcesGetTheirLineTheirWordsAndTheFix) {
    // An empty expected list is a case too: it demands that the source gives neither errors nor
    // warnings.
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"portal on a wall",
         Head(MapText().Set(22, 4, '3')) + "portal 22 4 \"b.dat\" 2 2 0 0\n",
         {"my.txt:36: portal 0: it stands on tile (22, 4), which is '3' (stone wall) in the map; "
          "a portal stands on '.' (empty), '6' (open door) or 'A' (portal)"}},
        {"start on a wall and a turned start",
         "version 4\nstart 0 0 512\nmap\n" + MapText().Text(),
         {"my.txt:2: start: angle 512 is above 511; angles run 0..511 (0 looks along +x, 128 "
          "along +y)",
          "my.txt:2: start: tile (0, 0) is '1' (brick wall); the start must be on '.' (empty), "
          "'6' (open door) or 'A' (portal)"}},
        {"caption of a message that does not exist",
         Head() + "event 0 caption 9 10\nevent 20 end\nmessage 0 \"a\"\nmessage 1 \"b\"\n",
         {"my.txt:36: event 0 (caption): message 9 does not exist, so there is no caption to "
          "show; this level has messages 0..1"}},
        {"events out of order, named by their lines",
         Head() + "event 160 wait 1\nevent 100 wait 1\nevent 200 end\n",
         {"my.txt:37: event 1 (wait): tick 100 comes before the tick 160 of the event above it "
          "(line 36); events are listed in the order they happen: give it a tick of 160 or "
          "more, or move it up"}},
        {"every problem, not only the first",
         Head(MapText().Set(6, 6, 'A')) +
             "sprite 100 100 16 0x10000\nevent 0 fade 17 10\nevent 5 wait 4000\n",
         {"my.txt:10:7: tile (6, 6) is 'A' (portal), but no portal record stands there; add "
          "\"portal 6 6 \\\"LEVEL.dat\\\" COLUMN ROW ANGLE FADE\" or change the tile",
          "my.txt:36: sprite 0: texture 16 is not a texture slot; write 0..15 (the generated "
          "pictures: 10 lamp, 11 barrel, 12 pillar)",
          "my.txt:37: event 0 (fade): level 17 is above 16; a fade runs from 0 (none) to 16 "
          "(black)",
          "my.txt:38: event 1 (wait): a wait of 4000 ticks; at most 3600 ticks (one tick a "
          "frame) are allowed",
          "my.txt:38: event 1 (wait) is the last event, but a scene ends with an end event: add "
          "\"event 5 end\" after it"}},
        {"a destination that is not a level name",
         Head() + "portal 5 5 \"sub/a.dat\" 2 2 0 0\n",
         {"my.txt:36: portal 0: the destination \"sub/a.dat\" is not a level name: it holds '/', "
          "and a name has no path; write a name of 5..31 characters ending in .dat, without a "
          "path (it is looked up in assets/)"}},
        {"a sound event naming a caption",
         Head() + "event 0 sound 0\nevent 1 end\nmessage 0 \"wind\"\n",
         {"my.txt:36: event 0 (sound): message 0, \"wind\", is not a sound file name: it is "
          "shorter than 5 characters; write a name of 5..63 characters ending in .wav, without "
          "a path (it is looked up in assets/sounds/)"}},
        {"a 96-character message",
         Head() + "message 0 \"" + std::string(96, 'm') + "\"\n",
         {"my.txt:36: message 0 has 96 characters; a message holds at most 95 characters and the "
          "terminating zero"}},
        {"a 97-character message",
         Head() + "message 0 \"" + std::string(97, 'm') + "\"\n",
         {"my.txt:36:11: message 0 has 97 characters; a message holds at most 95 characters and "
          "the terminating zero"}},
        {"a character code page 1251 lacks",
         Head() + "message 0 \"Größe\"\n",
         {"my.txt:36:14: 'ö' (U+00F6) has no code in code page 1251, the font's code page, so "
          "the game cannot show it"}},
        {"a missing map row",
         "version 4\nstart 2 2 0\nmap\n" + MapText().Text().substr(33) + "sprite 1 1 1 0\n",
         {"my.txt:35: the map (line 3) has 31 rows, not 32: row 31 is missing"}},
        {"a missing map row before a blank line",
         "version 4\nstart 2 2 0\nmap\n" + MapText().Text().substr(33) + "\n# sprites\n" +
             "sprite 1 1 1 0\n",
         {"my.txt:35: the map (line 3) has 31 rows, not 32: row 31 is missing"}},
        {"a blank line inside the map",
         "version 4\nstart 2 2 0\nmap\n" + MapText().Text().substr(0, 33) + "\n" +
             MapText().Text().substr(33),
         {"my.txt:5: a blank or comment line inside the map; its 32 rows follow \"map\" one after "
          "another"}},
        {"a byte-order mark and a comment after a map row",
         "\xEF\xBB\xBF" + Head().replace(Head().find("1\n1..."), 2, "1   # the top wall\n"),
         {}},
        {"a thirty-third map row",
         Head() + std::string(32, '1') + "\n",
         {"my.txt:36: a map row here? the map above already has its 32 rows, and a map has "
          "exactly 32"}},
        {"flags of a scene",
         Head() + "flags 2\n",
         {"my.txt:36: flags 2: write 0 (the scene starts when asked for) or 1 (it starts by "
          "itself when the level is entered)"}},
        {"two portals on one tile",
         Head(MapText().Set(5, 5, 'A')) +
             "portal 5 5 \"a.dat\" 2 2 0 0\nportal 5 5 \"b.dat\" 2 2 0 0\n",
         {"my.txt:37: portal 1: tile (5, 5) already has portal 0 (line 36); a tile holds one "
          "portal"}},
    };
    // The default, empty LevelAssets is used here, so destinations such as a.dat bring no warning
    // about a file that is not there.
    for (const Case& c : cases) {
        // Comparing joined text lets a failure show the differing message lines; the case name
        // tells which entry of the table failed.
        EXPECT_EQ(Joined(c.expected), Joined(Diagnose(c.source))) << c.name;
    }
}

// The wording covers every rule the loader applies: each rejected file gets at least one
// error of its own (not the loader's fallback words), each accepted file none.
TEST(LevelDiagnostics, AgreeWithTheLoader) {
    for (const LevelCase& c : kLevelRejectCases) {
        // Just the cases that an edit of the fixture describes completely can be replayed here.
        // Changes to the raw bytes and arrivals at a given position are passed over, since
        // CheckLevelRules gets a document and no arrival position.
        if (c.edit == nullptr || c.editBytes != nullptr || c.destX != kUseStartPose) continue;
        LevelFixture f;
        c.edit(f);
        const std::vector<uint8_t> bytes = f.Bytes();
        LevelDocument doc;
        std::string error;
        if (!DecodeLevel(bytes.data(), bytes.size(), doc, error)) continue; // header-level faults
        const std::vector<LevelDiagnostic> list = CheckLevelRules(doc, nullptr);
        // The assertion must come before front(), which is undefined on an empty vector. It also
        // ends the whole test at the first rejected level that the rules find nothing wrong with.
        ASSERT_FALSE(list.empty()) << c.name;
        EXPECT_EQ(DiagnosticSeverity::Error, list.front().severity) << c.name;
        for (const LevelDiagnostic& d : list) {
            // The subject tells a worded rule from the fallback: a finding about the Source as a
            // whole would mean that a rule of the loader has no message of its own.
            EXPECT_NE(DiagnosticSubject::Source, d.subject) << c.name << ": " << d.message;
        }
    }
    for (const LevelCase& c : kLevelAcceptCases) {
        if (c.destX != kUseStartPose) continue;
        LevelFixture f;
        // Unlike the loop above, this one calls edit without a null check, so an accepted case
        // that uses the start pose must supply one.
        c.edit(f);
        const std::vector<uint8_t> bytes = f.Bytes();
        LevelDocument doc;
        std::string error;
        // Decoding has to succeed here, where the loop above may skip a failure: a file the loader
        // accepts must also be readable by the tools.
        ASSERT_TRUE(DecodeLevel(bytes.data(), bytes.size(), doc, error)) << c.name;
        EXPECT_EQ(0u, CountErrors(CheckLevelRules(doc, nullptr))) << c.name;
    }
}

TEST(LevelDiagnostics, DiagnosticsNameTheRecordForAnEditor) {
    LevelDocument doc;
    LevelSourceLines lines;
    std::vector<LevelDiagnostic> list;
    ASSERT_TRUE(ParseLevelSource(Head(MapText().Set(9, 7, 'A')) + "sprite 1 1 1 0\n"
                                                                  "sprite 5000 1 1 0\n",
                                 doc, lines, list));
    const std::vector<LevelDiagnostic> rules = CheckLevelRules(doc, &lines);
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(DiagnosticSubject::Tile, rules[0].subject);
    // A tile is numbered row * 32 + column, so (9, 7) is 7 * 32 + 9 = 233.
    EXPECT_EQ(7 * 32 + 9, rules[0].index);
    EXPECT_EQ(DiagnosticSubject::Sprite, rules[1].subject);
    EXPECT_EQ(1, rules[1].index);
    EXPECT_EQ(37, rules[1].line);
    // Without a source the same problems come without lines, in the loader's order.
    const std::vector<LevelDiagnostic> bare = CheckLevelRules(doc, nullptr);
    ASSERT_EQ(2u, bare.size());
    EXPECT_EQ(0, bare[0].line);
    EXPECT_EQ("sprite 1: x 5000 is outside the map; write 0..2047 (64 units a tile)",
              FormatDiagnostic("", bare[0]));
}

TEST(LevelDiagnostics, Utf8CaptionsRoundTripThroughCodePage1251) {
    // The doubled backslashes reach the parser as the escapes \n and \xCF, so this one caption
    // mixes UTF-8 letters, a line break and a character given by its code.
    const std::string source = Head() + "message 0 \"Привет, Ёж №5\\n\\xCF\"\n";
    LevelDocument doc;
    std::string error;
    ASSERT_TRUE(ParseLevelText(source, doc, error)) << error;
    ASSERT_EQ(1u, doc.messages.size());
    // The literal is split before the 5 because a hex escape takes as many hex digits as follow;
    // \xB95 would be read as one escape.
    EXPECT_STREQ("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
                 "5\n\xCF",
                 doc.messages[0].text);
    const std::string dumped = PrintLevelText(doc);
    // The code written as \xCF comes back as the letter П, which has that code in code page 1251,
    // so the dump need not repeat the spelling of the source to keep the same bytes.
    EXPECT_NE(std::string::npos, dumped.find("message 0 \"Привет, Ёж №5\\nП\"")) << dumped;

    // Every byte value comes back through dump and build, whatever the dump chose to write.
    LevelDocument all;
    for (int m = 0; m < 3; ++m) {
        SceneMessage text{};
        // The three messages hold the codes 1..85, 86..170 and 171..255. Code 0 is left out
        // because it ends a message, and 85 characters stay below the limit of 95, so the zeroed
        // rest of each text terminates it.
        for (int i = 0; i < 85; ++i) text.text[i] = static_cast<char>(1 + m * 85 + i);
        all.messages.push_back(text);
    }
    LevelDocument back;
    ASSERT_TRUE(ParseLevelText(PrintLevelText(all), back, error)) << error;
    // Comparing the encoded levels covers the whole file, not just the captions, so a header field
    // or tile changed by the dump would fail here as well.
    EXPECT_EQ(EncodeLevel(all), EncodeLevel(back));

    // The conversion the tools share.
    std::string out;
    size_t offset = 0;
    EXPECT_TRUE(Utf8ToCp1251("Ўё€", out, error, offset));
    EXPECT_EQ("\xA1\xB8\x88", out);
    EXPECT_FALSE(Utf8ToCp1251("ab\xCE\xA9", out, error, offset));
    // The offset counts from 0 and points at the character that failed: a and b convert, so Ω is
    // at 2.
    EXPECT_EQ(2u, offset);
    EXPECT_EQ("'Ω' (U+03A9) has no code in code page 1251, the font's code page", error);
    EXPECT_EQ("Привет", Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"));
    EXPECT_TRUE(IsPlaceholderGlyph(0x80));
    // A real question mark is not a placeholder, even though the font draws the placeholder as
    // one; the test goes by the code, not by the picture.
    EXPECT_FALSE(IsPlaceholderGlyph('?'));
    EXPECT_FALSE(IsPlaceholderGlyph(0xCF));
}

TEST(LevelDiagnostics, Warnings) {
    // Declared first, so that the relative paths below land in the fresh directory. Its destructor
    // restores the working directory and removes the files when the test ends.
    ScopedTempDir dir;
    WriteFileBytes("assets/Sounds/Door.WAV", {1});
    WriteFileBytes("assets/next.dat", LevelFixture().Bytes());
    // The level file itself is never written; its path is enough to find the assets around it. No
    // texture pack exists yet, so packFound has to be false.
    const LevelAssets assets = FindLevelAssets("assets/level.dat");
    ASSERT_FALSE(assets.directory.empty());
    EXPECT_FALSE(assets.packFound);
    const std::string source =
        Head(MapText().Set(4, 4, 'B').Set(6, 6, 'D')) +
        "portal 2 3 \"next.dat\" 2 2 0 0\nportal 3 3 \"gone.dat\" 2 2 0 0\n"
        "event 0 sound 0\nevent 0 sound 1\nevent 0 caption 2 10\nevent 0 caption 3 10\n"
        "event 1 end\n"
        "message 0 \"door.wav\"\nmessage 1 \"wind.wav\"\n"
        "message 2 \"" +
        std::string(36, 'a') +
        " abcdef\"\n"
        "message 3 \"one\\ntwo\\nthree\\nfour\"\n"
        "message 4 \"\xE2\x80\x9Aok\"\n";
    // The paths the warnings compose are written with the system's separators.
    const auto local = [](std::string path) {
        for (char& c : path) {
            if (c == '/') c = platform::kLocalPathSeparator;
        }
        return path;
    };
    const std::string pack = local("assets/textures/texturepack.bin");
    const std::string expected =
        "my.txt:8:5: warning: 'B' (pack wall 11) tiles, first at (4, 4), are walls of texture "
        "slot 11, which only a texture pack fills, and no texture pack is installed "
        "(" +
        pack +
        "): they show the barrel sprite's picture on magenta\n"
        "my.txt:10:7: warning: 'D' (pack wall 13) tiles, first at (6, 6), are walls of texture "
        "slot 13, which only a texture pack fills, and no texture pack is installed "
        "(" +
        pack +
        "): they show plain magenta\n"
        "my.txt:37: warning: portal 1: the destination " +
        local("assets/") +
        "gone.dat is not there (looked up "
        "ignoring letter case), so stepping through shows \"Cannot load destination level\"\n"
        "my.txt:39: warning: event 1 (sound): " +
        local("assets/sounds/") +
        "wind.wav is not there (looked up "
        "ignoring letter case), so the scene plays nothing\n"
        "my.txt:45: warning: message 2, the caption of event 2, breaks a word across two lines; "
        "the viewer shows it as:\n"
        "    |" +
        std::string(36, 'a') +
        " a|\n"
        "    |bcdef|\n"
        "  (3 lines of 38 characters; start a line yourself with \\n)\n"
        "my.txt:46: warning: message 3, the caption of event 3, loses what follows its third "
        "line; the viewer shows it as:\n"
        "    |one|\n    |two|\n    |three|\n"
        "  without \"four\"\n"
        "  (3 lines of 38 characters; start a line yourself with \\n)\n"
        "my.txt:47:12: warning: message 4: '‚' is code 0x82 of code page 1251, which the font "
        "draws as its placeholder '?'\n";
    EXPECT_EQ(expected, Joined(Diagnose(source, assets)));

    // A pack that fills slot 11 but not 13 leaves one warning.
    WriteFileBytes("assets/textures/texturepack.bin", TexturePackBytes(12));
    // The earlier result describes the directory before the pack was written, so the assets have
    // to be looked up again. The 12 is a count, which makes 11 the last filled slot.
    const LevelAssets packed = FindLevelAssets("assets/level.dat");
    EXPECT_TRUE(packed.packFound);
    EXPECT_EQ(12u, packed.packSlots);
    LevelDocument doc;
    LevelSourceLines lines;
    std::vector<LevelDiagnostic> list;
    // This source has the two pack walls but no portals, events or messages, so nothing else can
    // add to the single warning expected.
    ASSERT_TRUE(ParseLevelSource(Head(MapText().Set(4, 4, 'B').Set(6, 6, 'D')), doc, lines, list));
    const std::vector<LevelDiagnostic> warnings = CheckLevelWarnings(doc, &lines, packed);
    ASSERT_EQ(1u, warnings.size());
    // Tile (6, 6) is index 6 * 32 + 6 = 198, the 'D' wall of slot 13; the 'B' wall of slot 11 is
    // now covered by the pack.
    EXPECT_EQ(6 * 32 + 6, warnings[0].index);
    EXPECT_NE(std::string::npos,
              warnings[0].message.find("the texture pack there holds slots 0..11 only"));
}

// The command runs through a POSIX shell; on Windows scripts/run-windows-tests.sh
// drives the tool.
#ifndef _WIN32
// The command: all problems on standard error, check on a source, --strict.
TEST(LevelTool, ReportsEveryProblemAndFailsOnWarningsWithStrict) {
    // TARUK_BUILD_DIR must be an absolute path: the tool is checked here but started later from
    // the temporary directory, where a relative path would lead elsewhere.
    const std::string tool = std::string(TARUK_BUILD_DIR) + "/taruk-level";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " is not built";
    ScopedTempDir dir;
    // Runs the tool in the temporary directory and returns its exit code. Each run overwrites
    // out.txt and err.txt, so the text passed back belongs to that run alone.
    auto run = [&](const std::string& args, std::string& out) {
        const std::string command = tool + " " + args + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        auto slurp = [](const char* path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        };
        // The bar separates the two streams: expected text that starts with it means nothing on
        // standard output, and text that ends with it means nothing on standard error.
        out = slurp("out.txt") + "|" + slurp("err.txt");
        // std::system returns a wait status, not the exit code, so the macros have to unpack it.
        // An end other than a normal exit becomes -1, which matches neither the 0 nor the 1
        // expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto write = [](const char* path, const std::string& text) {
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    std::string out;
    write("two.txt", Head() + "sprite 1 1 16 0\nsprite 1 1 1 -1\n");
    EXPECT_EQ(1, run("build two.txt -o two.dat", out));
    EXPECT_EQ("|two.txt:36: sprite 0: texture 16 is not a texture slot; write 0..15 (the "
              "generated pictures: 10 lamp, 11 barrel, 12 pillar)\n"
              "two.txt:37: sprite 1: scale -1 is outside 0..0x100000 (0x10000 is 1.0; 0 is drawn "
              "as 1.0)\n"
              "two.txt: 2 errors the game would reject; two.dat not written\n",
              out);

    // No assets/ to look in: the missing destination is not reported as found.
    write("portal.txt", Head() + "portal 5 5 \"gone.dat\" 2 2 0 0\n");
    // With nowhere to look, the tool says so in a note and still succeeds; the note is not a
    // warning about the destination.
    EXPECT_EQ(0, run("build portal.txt -o portal.dat", out)) << out;
    EXPECT_EQ("|note: portal.dat is not in an assets/ directory and the working directory has "
              "none, so the sound files and destination levels were not looked up\n",
              out);

    // The directory changes the outcome for the same source: the destination can now be looked up
    // and is reported, yet the exit code stays 0 because a warning alone does not stop a build.
    std::filesystem::create_directory("assets");
    EXPECT_EQ(0, run("build portal.txt -o assets/portal.dat", out)) << out;
    EXPECT_NE(std::string::npos, out.find("|portal.txt:36: warning: portal 0: the destination "
                                          "assets/gone.dat is not there"))
        << out;
    // An arrival inside a wall of the destination is an error of the portal, not one the
    // game would reject this level for: the summary counts the two kinds apart.
    WriteFileBytes("assets/next.dat", LevelFixture().Bytes());
    // The fixture's room has walls all round, so the arrival at column 0, row 4 is inside its left
    // wall.
    write("into.txt", Head() + "portal 5 5 \"next.dat\" 0 4 0 0\n");
    EXPECT_EQ(1, run("build into.txt -o assets/into.dat", out));
    EXPECT_NE(std::string::npos,
              out.find("\ninto.txt: 1 error in the portals' destinations (the game takes the "
                       "level itself); assets/into.dat not written\n"))
        << out;
    write("both.txt", Head() + "sprite 1 1 16 0\nportal 5 5 \"next.dat\" 0 4 0 0\n");
    EXPECT_EQ(1, run("build both.txt -o assets/both.dat", out));
    EXPECT_NE(std::string::npos, out.find("\nboth.txt: 1 error the game would reject and 1 in the "
                                          "portals' destinations; assets/both.dat not written\n"))
        << out;
    // A nonzero result from access with F_OK shows that the failed builds left no level file
    // behind.
    EXPECT_NE(0, access("assets/into.dat", F_OK));
    EXPECT_NE(0, access("assets/both.dat", F_OK));

    write("wall.txt", Head(MapText().Set(4, 4, 'C')));
    EXPECT_EQ(0, run("build wall.txt -o assets/wall.dat", out)) << out;
    EXPECT_NE(std::string::npos, out.find("|wall.txt:8:5: warning: 'C' (pack wall 12)")) << out;
    // The same source that was built a moment ago with a warning now fails, and its output must
    // not be written.
    EXPECT_EQ(1, run("build wall.txt -o assets/strict.dat --strict", out));
    EXPECT_NE(std::string::npos, out.find("1 warning, and --strict fails on warnings")) << out;
    EXPECT_NE(0, access("assets/strict.dat", F_OK));
    // A level file has no source lines, so the warning carries no file name or position. Here the
    // findings go to standard output, followed by ok, while build sends them to standard error.
    EXPECT_EQ(0, run("check assets/wall.dat", out));
    EXPECT_EQ("warning: 'C' (pack wall 12) tiles, first at (4, 4), are walls of texture slot 12, "
              "which only a texture pack fills, and no texture pack is installed "
              "(assets/textures/texturepack.bin): they show the pillar sprite's picture on "
              "magenta\nok\n|",
              out);
    EXPECT_EQ(1, run("check assets/wall.dat --strict", out));

    // Given a source, check still names each record with its line in two.txt, and its exit code is
    // 1 because of the two errors.
    EXPECT_EQ(1, run("check two.txt", out));
    EXPECT_EQ("two.txt is a level source, not a level file: it is checked as a source here; "
              "taruk-level build two.txt -o LEVEL.dat makes the level file\n"
              "two.txt:36: sprite 0: texture 16 is not a texture slot; write 0..15 (the generated "
              "pictures: 10 lamp, 11 barrel, 12 pillar)\n"
              "two.txt:37: sprite 1: scale -1 is outside 0..0x100000 (0x10000 is 1.0; 0 is drawn "
              "as 1.0)\n|",
              out);
}
#endif // _WIN32
