// taruk-pack: the texture and image tool. Each verb is one entry of the table below, with
// its usage line; `taruk-pack help` lists them.
#include <cstdio>
#include <cstring>

#include "pack/font_sheet.h"

namespace {

struct Verb {
    const char* name;
    const char* arguments;
    const char* summary;
    int (*run)(int argc, char** argv); // the arguments after the verb
};

int RunHelp(int argc, char** argv);

constexpr Verb kVerbs[] = {
    {"font-sheet", "OUT.bmp [--scale N]",
     "write the built-in font's 256 glyphs as a 16x16 sheet, scaled N times (default 4)",
     RunFontSheet},
    {"help", "", "show this list", RunHelp},
};

void PrintUsage(FILE* to) {
    std::fprintf(to, "usage: taruk-pack VERB [ARGUMENTS]\n\nverbs:\n");
    for (const Verb& verb : kVerbs) {
        std::fprintf(to, "  %s %s\n      %s\n", verb.name, verb.arguments, verb.summary);
    }
}

int RunHelp(int, char**) {
    PrintUsage(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 1;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        return RunHelp(0, nullptr);
    }
    for (const Verb& verb : kVerbs) {
        if (std::strcmp(argv[1], verb.name) == 0) return verb.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "taruk-pack: unknown verb '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 1;
}
