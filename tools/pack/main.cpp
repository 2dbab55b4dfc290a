// SPDX-License-Identifier: MIT
// taruk-pack: the texture and image tool. Each verb is one entry of the table below, with
// its usage line and description; `taruk-pack help` lists them and `taruk-pack VERB --help`
// shows one.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/console_text.h"
#include "common/file_io.h"
#include "common/printable.h"
#include "common/tool_arguments.h"
#include "pack/font_sheet.h"
#include "pack/pack_verbs.h"
#include "pack/png_reader.h"
#include "shell/version.h"

namespace {

// Turns the command line into one call through a table of verbs. main prepares the process and
// hands over to Run, which deals with help, version and unknown options before it searches the
// table. The same table feeds the usage text, so an entry added there is both callable and listed.
// A verb's return value goes back through Run to FinishToolOutput, which gives the exit status.
struct Verb {
    const char* name;
    // An empty string means no arguments; PrintVerb then drops the space after the name.
    const char* arguments;
    const char* summary;               // lines after the first are indented like it
    int (*run)(int argc, char** argv); // the arguments after the verb
};

// Declared ahead because the table points to it, while its body prints that table.
int RunHelp(int argc, char** argv);

constexpr Verb kVerbs[] = {
    {"build", "OUT.bin [IMAGE...] [--slot N=IMAGE...]",
     "build a texture pack from pictures of exactly 128x128: listed images fill slots\n"
     "0, 1, 2, ...; --slot N=IMAGE puts a picture in slot N, and slots below the last\n"
     "one given keep the generated texture. Pictures: BMP (24- or 32-bit, uncompressed)\n"
     "and, where this build has libpng, PNG. Each texel is stored as its colour\n"
     "0x00RRGGBB. In the sprite slots 10-15 alpha below half becomes the see-through\n"
     "magenta 0xFF00FF (a sprite skips exactly that colour; nearly magenta texels get a\n"
     "warning); elsewhere alpha is ignored. Slot 8 is the glass: its 6 outer texels on\n"
     "every edge form the opaque frame of each pane. The portal texture is never\n"
     "replaced. The game reads the pack from assets/textures/texturepack.bin at start\n"
     "and uses all of it or, when anything is wrong with it, none.",
     RunBuild},
    {"extract", "PACK.bin OUTDIR",
     "check a pack with the game's own reader (a rejected pack gets the reason) and\n"
     "write its slots as OUTDIR/slot-00.bmp, slot-01.bmp, ...",
     RunExtract},
    {"generated", "OUTDIR",
     "write the textures the game generates when no pack replaces them: the 16 slots\n"
     "as OUTDIR/slot-00.bmp .. slot-15.bmp and the portal texture as portal.bmp",
     RunGenerated},
    {"font-sheet", "OUT.bmp|OUT.png [--scale N]",
     "write the built-in font's 256 glyphs as a 16x16 sheet, scaled N times (default 4);\n"
     "the extension, .bmp or .png, chooses the format",
     RunFontSheet},
    {"help", "", "show this list", RunHelp},
};

// The format ends with six spaces that indent the summary's first line; the loop adds the same six
// after each newline within it.
void PrintVerb(FILE* to, const Verb& verb) {
    ToolPrint(to, "  %s%s%s\n      ", verb.name, verb.arguments[0] != '\0' ? " " : "",
              verb.arguments);
    std::string summary;
    for (const char* c = verb.summary; *c != '\0'; ++c) {
        summary += *c;
        if (*c == '\n') summary += "      ";
    }
    ToolWrite(to, summary + "\n");
}

void PrintUsage(FILE* to) {
    ToolPrint(to, "usage: taruk-pack VERB [ARGUMENTS]\n\nverbs:\n");
    for (const Verb& verb : kVerbs) PrintVerb(to, verb);
    ToolPrint(to,
              "\ntexture slots: 1-4, 7, 9 and 11-15 are the walls of that tile code, 5 the\n"
              "closed doors, 8 the glass; any slot can be a sprite's picture (10-12 hold the\n"
              "lamp, barrel and pillar); 0, 6 and 10 are never drawn on walls.\n"
              "pictures read by this build: %s\n",
              PngSupported() ? "BMP and PNG" : "BMP only (built without libpng)");
}

// Ignores its arguments, which lets Run pass a null argv. Requested help goes to stdout with
// status 0, whereas Run's error paths print the usage to stderr.
int RunHelp(int, char**) {
    PrintUsage(stdout);
    return 0;
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 1;
    }
    if (IsHelp(argv[1])) return RunHelp(0, nullptr);
    if (std::strcmp(argv[1], "--version") == 0) {
        PrintVersion("taruk-pack");
        return 0;
    }
    // Comes after the help and version checks, which also begin with a dash. Even a lone "-" is
    // refused here, since a verb is expected.
    if (argv[1][0] == '-') {
        ToolPrint(stderr, "taruk-pack: unknown option '%s'\n\n", PrintableWord(argv[1]).c_str());
        PrintUsage(stderr);
        return kExitUnknownOption;
    }
    for (const Verb& verb : kVerbs) {
        if (std::strcmp(argv[1], verb.name) != 0) continue;
        // Only help as the sole argument is caught here. In "font-sheet a.bmp --help" the verb
        // gets it and reports an unknown option.
        if (argc == 3 && IsHelp(argv[2])) {
            ToolPrint(stdout, "usage:\n");
            PrintVerb(stdout, verb);
            return 0;
        }
        // Drops the program and verb names: for "taruk-pack font-sheet a.bmp --scale 2", argc 5
        // becomes 3 and argv[0] is "a.bmp".
        return verb.run(argc - 2, argv + 2);
    }
    ToolPrint(stderr, "taruk-pack: unknown verb '%s'\n\n", PrintableWord(argv[1]).c_str());
    PrintUsage(stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Installed first, so that it is in place while the arguments are prepared and the verb runs.
    InstallLastResortHandler("taruk-pack");
    UseUtf8Arguments(argc, argv);
    IgnoreFileSizeSignal();
    return FinishToolOutput("taruk-pack", Run(argc, argv));
}
