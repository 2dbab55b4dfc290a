// SPDX-License-Identifier: MIT
// taruk-level: builds level files from their text source, prints a level file as
// that source, and checks a file (or a source) against the game's rules, listing every
// problem with its line, and the warnings about what the game will not show or play.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/console_text.h"
#include "common/file_io.h"
#include "common/filter_process.h"
#include "common/level_diagnostic.h"
#include "common/level_document.h"
#include "common/level_graph.h"
#include "common/level_rules.h"
#include "common/level_rules_text.h"
#include "common/level_text.h"
#include "common/level_warnings.h"
#include "common/printable.h"
#include "common/scene_walls.h"
#include "common/tool_arguments.h"
#include "common/utf8_path.h"
#include "platform/platform.h"
#include "shell/version.h"
#include "world/level_file.h"
#include "world/level_loader.h"
#include "world/scene_script.h"

namespace {

// Larger than any level the header's 16-bit counts can describe.
constexpr uint64_t kLargestLevelBytes =
    kLevelFixedBytes + uint64_t{UINT16_MAX} * (sizeof(SpriteRecord) + sizeof(PortalRecord) +
                                               sizeof(SceneEvent) + sizeof(SceneMessage));

// Failures to read, check or write a level return a plain 1 as well, so a script can tell only an
// unknown option apart from the rest.
constexpr int kExitUsage = 1;
constexpr int kExitUnknownOption = 2;

constexpr char kUsage[] =
    "usage: taruk-level build SOURCE -o FILE.dat [--strict] [--no-check]\n"
    "       taruk-level dump FILE.dat\n"
    "       taruk-level check FILE.dat|SOURCE [--strict]\n"
    "       taruk-level graph DIR [-o FILE.dot|FILE.svg]\n"
    "       taruk-level --help | --version\n"
    "build turns a level source (UTF-8 text) into a level file, checked with the game's\n"
    "own rules unless --no-check; dump prints a level file as source; check loads a file\n"
    "as the game does (or reads a source) and prints ok or every rule it breaks. Both\n"
    "list each problem with its source line and what would be accepted, and warn about\n"
    "what the game takes but will not show or play as meant (a sound or destination not\n"
    "under assets/, walls of pack slots with no pack, captions cut or broken inside a\n"
    "word); --strict makes warnings fail too. graph reads every level file in DIR and\n"
    "prints its portals as a Graphviz DOT graph (or writes FILE.dot, or FILE.svg through\n"
    "Graphviz's dot), marking each portal whose destination is missing, rejected or\n"
    "arrives inside a wall, and lists the levels no other level leads to; it fails when\n"
    "a portal is broken or a level is rejected.\n"
    "Exit code 0 for ok; 1 for a failure or wrong arguments; 2 for an unknown option.\n";

// The usage on standard error, after the reason when there is one.
int Usage(const char* why = nullptr) {
    if (why != nullptr) ToolPrint(stderr, "taruk-level: %s\n", why);
    ToolWrite(stderr, kUsage);
    return kExitUsage;
}

int UnknownOption(const char* arg) {
    ToolPrint(stderr, "taruk-level: unknown option '%s'\n", PrintableWord(arg).c_str());
    ToolWrite(stderr, kUsage);
    return kExitUnknownOption;
}

bool IsOption(const char* arg) {
    // A lone "-" and an empty argument are not options and so count as file names.
    return arg[0] == '-' && arg[1] != 0;
}

// Why a path cannot be read as a level, in words.
std::string OpenFailure(const char* path, int openErrno) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), ec);
    if (!ec && status.type() != std::filesystem::file_type::not_found) {
        if (std::filesystem::is_directory(status)) return "is a directory, not a file";
        if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
    }
#ifdef _WIN32
    (void)openErrno;
    return platform::FileErrorText(); // the system's words for the failed open
#else
    return std::strerror(openErrno);
#endif
}

// A level file, or for check a source: whichever may be larger.
constexpr uint64_t kLargestCheckedFileBytes =
    kLargestLevelBytes > kMaxTextFileBytes ? kLargestLevelBytes : kMaxTextFileBytes;

// Played by the game's scene player once the file is written; a warning only.
void WarnAboutSceneInsideWall(const char* source, const char* output) {
    SceneWallHit hit;
    if (FindSceneInsideWall(output, hit)) {
        ToolPrint(stderr, "%s: warning: %s\n", Printable(source).c_str(),
                  DescribeSceneInsideWall(hit).c_str());
    }
}

LevelCheck CheckBytes(const std::vector<uint8_t>& bytes) {
    auto staging = std::make_unique<LoaderStaging>();
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    return ParseLevel(source, *staging, kUseStartPose, 0, 0, staged);
}

// Prints the list, at most kMaxListedProblems errors, and says how many there were.
void Report(FILE* to, const std::string& where, const std::vector<LevelDiagnostic>& list) {
    size_t errors = 0;
    size_t hidden = 0;
    for (const LevelDiagnostic& d : list) {
        const bool error = d.severity == DiagnosticSeverity::Error;
        if (error && ++errors > kMaxListedProblems) {
            ++hidden;
            continue;
        }
        // Diagnostics quote the source; each of their lines is shown escaped.
        const std::string text = FormatDiagnostic(where, d);
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            ToolPrint(to, "%s\n", PrintableQuoting(text.substr(at, end - at)).c_str());
            at = end + 1;
        }
    }
    if (hidden > 0) {
        ToolPrint(to, "%s: ... and %zu more error%s\n",
                  where.empty() ? "level" : Printable(where).c_str(), hidden,
                  hidden == 1 ? "" : "s");
    }
}

// Only for nouns that take a plain s: 1 gives "1 error", while 0 and 2 give "0 errors" and "2
// errors".
std::string Plural(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// "2 errors the game would reject", and apart from those the errors about the levels the
// portals lead to, which the game does not hold against this level: "1 error in the
// portals' destinations (the game takes the level itself)".
std::string ErrorSummary(const std::vector<LevelDiagnostic>& list) {
    size_t destination = 0;
    for (const LevelDiagnostic& d : list)
        destination += d.severity == DiagnosticSeverity::Error && d.destination ? 1 : 0;
    const size_t own = CountErrors(list) - destination;
    const std::string elsewhere = " in the portals' destinations";
    if (destination == 0) return Plural(own, "error") + " the game would reject";
    if (own == 0)
        return Plural(destination, "error") + elsewhere + " (the game takes the level itself)";
    return Plural(own, "error") + " the game would reject and " + std::to_string(destination) +
           elsewhere;
}

// A level source rather than a level file: not the level magic, and text (no zero or
// control bytes but blanks and line ends) as far as its first line goes.
bool LooksLikeSource(const std::vector<uint8_t>& bytes) {
    // The magic decides first: a file that begins with it is a level file, however much its next
    // bytes look like text.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kLevelMagic, 4) == 0) return false;
    constexpr size_t kLooked = 256;
    for (size_t i = 0; i < bytes.size() && i < kLooked; ++i) {
        const uint8_t b = bytes[i];
        // Bytes from 0x80 up pass, so UTF-8 text is accepted. Only the first 256 bytes are looked
        // at; a control byte further on does not change the answer.
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return false;
    }
    // An empty file is not a source, so Check leaves it to the level loader to describe.
    return !bytes.empty();
}

// Without an assets/ directory to look in, sounds and destinations go unchecked: say so
// rather than let the missing warnings pass for files that were found.
void NoteUnsearchedAssets(FILE* out, const LevelDocument& doc, const LevelAssets& assets,
                          const std::string& levelPath) {
    if (!assets.directory.empty()) return;
    bool sounds = false;
    for (const SceneEvent& ev : doc.events)
        sounds = sounds || (ev.opcode == OpSound && ev.p1 != kStopSoundSlot);
    if (doc.portals.empty() && !sounds) return;
    ToolPrint(out,
              "note: %s is not in an assets/ directory and the working directory has none, "
              "so the sound files and destination levels were not looked up\n",
              Printable(levelPath).c_str());
}

// The source's problems: its syntax, then (when that is sound) the rules and the
// warnings. Returns the number of errors.
size_t DiagnoseSource(const std::string& text, const std::string& levelPath, LevelDocument& doc,
                      std::vector<LevelDiagnostic>& list) {
    LevelSourceLines lines;
    // The rules and warnings read the parsed document, so they run only after a good parse;
    // otherwise the syntax problems already in the list are the whole result.
    if (!ParseLevelSource(text, doc, lines, list)) return CountErrors(list);
    const std::vector<LevelDiagnostic> rules = CheckLevelRules(doc, &lines);
    const std::vector<LevelDiagnostic> warnings =
        CheckLevelWarnings(doc, &lines, FindLevelAssets(levelPath));
    list.insert(list.end(), rules.begin(), rules.end());
    list.insert(list.end(), warnings.begin(), warnings.end());
    // The groups were appended one after another, so the sort has to come after the last of them.
    SortDiagnostics(list);
    return CountErrors(list);
}

// An error among the warnings (a portal arriving inside a wall) is a check like the
// rules, which --no-check leaves out; the warnings go to the list.
void SplitWarnings(const std::vector<LevelDiagnostic>& warnings,
                   std::vector<LevelDiagnostic>& rules, std::vector<LevelDiagnostic>& list) {
    for (const LevelDiagnostic& d : warnings)
        (d.severity == DiagnosticSeverity::Error ? rules : list).push_back(d);
}

// The source build reads, once it is sure the level file it writes is another file.
// False when it is not, or cannot be read, the reason told.
bool ReadBuildSource(const char* source, const char* output, std::string& text) {
    std::string error;
    if (!OutputSparesInputs(output, {source}, error)) {
        ToolPrint(stderr, "taruk-level: %s; nothing is written\n", Printable(error).c_str());
        return false;
    }
    if (!ReadWholeText(source, kMaxTextFileBytes, "bytes a level source may have", text, error)) {
        ToolPrint(stderr, "%s: %s\n", Printable(source).c_str(), error.c_str());
        return false;
    }
    return true;
}

int Build(int argc, char** argv) {
    const char* source = nullptr;
    const char* output = nullptr;
    bool check = true;
    bool strict = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--no-check") == 0) {
            check = false;
        } else if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (source == nullptr && !IsOption(argv[i])) {
            source = argv[i];
        } else if (IsOption(argv[i]) && std::strcmp(argv[i], "-o") != 0) {
            return UnknownOption(argv[i]);
        } else {
            return Usage(IsOption(argv[i]) ? "-o needs the name of the level file to write"
                                           : "build takes one level source");
        }
    }
    if (source == nullptr) return Usage("build needs a level source");
    if (output == nullptr) return Usage("build needs -o FILE.dat, the level file to write");
    std::string text;
    std::string error;
    if (!ReadBuildSource(source, output, text)) return 1;
    LevelDocument doc;
    LevelSourceLines lines;
    std::vector<LevelDiagnostic> list;
    if (!ParseLevelSource(text, doc, lines, list)) {
        Report(stderr, source, list);
        ToolPrint(stderr, "%s: %s; %s not written\n", Printable(source).c_str(),
                  Plural(CountErrors(list), "error").c_str(), Printable(output).c_str());
        return 1;
    }
    std::vector<LevelDiagnostic> rules = CheckLevelRules(doc, &lines);
    const LevelAssets assets = FindLevelAssets(output);
    SplitWarnings(CheckLevelWarnings(doc, &lines, assets), rules, list);
    if (check) list.insert(list.end(), rules.begin(), rules.end());
    SortDiagnostics(list);
    Report(stderr, source, list);
    NoteUnsearchedAssets(stderr, doc, assets, output);
    const size_t errors = CountErrors(list);
    const size_t warned = list.size() - errors;
    if (errors > 0) {
        ToolPrint(stderr, "%s: %s; %s not written\n", Printable(source).c_str(),
                  ErrorSummary(list).c_str(), Printable(output).c_str());
        return 1;
    }
    if (strict && warned > 0) {
        ToolPrint(stderr, "%s: %s, and --strict fails on warnings; %s not written\n",
                  Printable(source).c_str(), Plural(warned, "warning").c_str(),
                  Printable(output).c_str());
        return 1;
    }
    if (!check && CountErrors(rules) > 0) {
        ToolPrint(stderr, "%s: note: written although it fails the checks (--no-check): %s\n",
                  Printable(source).c_str(),
                  Printable(FormatDiagnostic("", rules.front())).c_str());
    }
    const std::vector<uint8_t> bytes = EncodeLevel(doc);
    if (!WriteWholeFile(output, bytes, error)) {
        ToolPrint(stderr, "cannot write %s: %s\n", Printable(output).c_str(), error.c_str());
        return 1;
    }
    WarnAboutSceneInsideWall(source, output);
    return 0;
}

int Dump(const char* path) {
    std::vector<uint8_t> bytes;
    std::string error;
    LevelDocument doc;
    if (!ReadWholeFile(path, kLargestLevelBytes, "bytes any level can hold", bytes, error) ||
        !DecodeLevel(bytes.data(), bytes.size(), doc, error)) {
        ToolPrint(stderr, "%s: %s\n", Printable(path).c_str(), Printable(error).c_str());
        return 1;
    }
    const std::string text = PrintLevelText(doc);
    ToolWrite(stdout, text);
    LevelCheck c = CheckBytes(bytes);
    if (c.error != LevelError::None) {
        // The first problem in the words `check` and `build` use, when the rules find one.
        std::string why = DescribeLevelCheck(c);
        for (const LevelDiagnostic& d : CheckLevelRules(doc, nullptr)) {
            if (d.severity != DiagnosticSeverity::Error) continue;
            why = d.message;
            break;
        }
        ToolPrint(stderr,
                  "%s: note: the game rejects this file: %s (taruk-level check %s lists "
                  "every problem)\n",
                  Printable(path).c_str(), Printable(why).c_str(), Printable(path).c_str());
    }
    return 0;
}

int Check(int argc, char** argv) {
    const char* path = nullptr;
    bool strict = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (path == nullptr && !IsOption(argv[i])) {
            path = argv[i];
        } else {
            return Usage("check takes one level file or source");
        }
    }
    if (path == nullptr) return Usage("check needs a level file or source");
    std::vector<uint8_t> bytes;
    std::string readError;
    const bool readable = ReadWholeFile(path, kLargestCheckedFileBytes,
                                        "bytes a level file or source can have", bytes, readError);
    std::vector<LevelDiagnostic> list;
    std::string where; // a source's problems name their lines
    if (readable && LooksLikeSource(bytes)) {
        ToolPrint(stdout,
                  "%s is a level source, not a level file: it is checked as a source here; "
                  "taruk-level build %s -o LEVEL.dat makes the level file\n",
                  Printable(path).c_str(), Printable(path).c_str());
        LevelDocument doc;
        DiagnoseSource(std::string(bytes.begin(), bytes.end()), path, doc, list);
        where = path;
    } else {
        auto staging = std::make_unique<LoaderStaging>();
        StagedLevel staged;
        errno = 0;
        const LevelCheck c = CheckLevelFile(path, *staging, kUseStartPose, 0, 0, staged);
        if (c.error == LevelError::OpenFailed) {
            ToolPrint(stdout, "file: cannot be opened: %s\n", OpenFailure(path, errno).c_str());
            return 1;
        }
        LevelDocument doc;
        std::string decodeError;
        if (!readable || !DecodeLevel(bytes.data(), bytes.size(), doc, decodeError)) {
            // Only the loader can say what is wrong with a file that is not a level's layout.
            if (c.error != LevelError::None) {
                ToolPrint(stdout, "%s\n", Printable(DescribeLevelCheck(c)).c_str());
                return 1;
            }
        } else {
            list = CheckLevelRules(doc, nullptr);
            const std::vector<LevelDiagnostic> warnings =
                CheckLevelWarnings(doc, nullptr, FindLevelAssets(path));
            list.insert(list.end(), warnings.begin(), warnings.end());
        }
        if (c.error != LevelError::None && CountErrors(list) == 0) {
            ToolPrint(stdout, "%s\n", Printable(DescribeLevelCheck(c)).c_str());
            return 1;
        }
    }
    Report(stdout, where, list);
    const size_t errors = CountErrors(list);
    if (errors > 0) return 1;
    if (strict && !list.empty()) {
        ToolPrint(stdout, "%s, and --strict fails on warnings\n",
                  Plural(list.size(), "warning").c_str());
        return 1;
    }
    ToolPrint(stdout, "ok\n");
    return 0;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[s.size() - n + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
    }
    return true;
}

// The graph's bytes for `output`: DOT as it is, SVG through Graphviz's dot (run without a
// shell; the graph goes to it on standard input and the picture comes back on its
// standard output, for the tools' file layer to write).
bool RenderGraph(const std::string& dot, const std::string& output, std::string& bytes) {
    if (!EndsWith(output, ".svg")) {
        bytes = dot;
        return true;
    }
    std::string error;
    const FilterResult r = RunFilter({"dot", "-Tsvg"}, dot, bytes, error);
    if (r == FilterResult::NotFound) {
        ToolPrint(stderr,
                  "taruk-level: cannot write %s: Graphviz's dot is not installed (Debian: "
                  "apt-get install graphviz); -o FILE.dot writes the graph without it\n",
                  Printable(output).c_str());
        return false;
    }
    if (r != FilterResult::Ok) {
        ToolPrint(stderr, "taruk-level: cannot write %s: dot -Tsvg %s\n", Printable(output).c_str(),
                  error.c_str());
        return false;
    }
    return true;
}

// True when `output` is one of the level files the graph was read from.
bool IsGraphInput(const LevelGraph& graph, const std::string& output) {
    std::error_code ec;
    for (const LevelGraphNode& node : graph.nodes) {
        if (!node.present) continue;
        const std::filesystem::path input = PathFromUtf8(graph.directory) / PathFromUtf8(node.name);
        if (std::filesystem::equivalent(input, PathFromUtf8(output), ec)) return true;
    }
    return false;
}

int Graph(int argc, char** argv) {
    const char* dir = nullptr;
    const char* output = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && output == nullptr) {
            output = argv[++i];
        } else if (dir == nullptr && !IsOption(argv[i])) {
            dir = argv[i];
        } else {
            return Usage(IsOption(argv[i]) ? "-o needs the name of the graph file to write"
                                           : "graph takes one directory");
        }
    }
    if (dir == nullptr) return Usage("graph needs the directory of the levels");
    if (output != nullptr && !EndsWith(output, ".dot") && !EndsWith(output, ".gv") &&
        !EndsWith(output, ".svg")) {
        return Usage("graph writes FILE.dot (or .gv) or FILE.svg");
    }
    LevelGraph graph;
    std::string error;
    if (!BuildLevelGraph(dir, graph, error)) {
        ToolPrint(stderr, "taruk-level: %s: %s\n", Printable(dir).c_str(), error.c_str());
        return 1;
    }
    const std::string dot = LevelGraphDot(graph);
    const std::string report = LevelGraphReport(graph);
    ToolWrite(stderr, report);
    const int verdict = graph.BrokenPortals() > 0 || graph.RejectedLevels() > 0 ? 1 : 0;
    if (output == nullptr) {
        ToolWrite(stdout, dot);
        return verdict;
    }
    if (IsGraphInput(graph, output)) {
        ToolPrint(stderr,
                  "taruk-level: %s is one of the levels the graph is read from; "
                  "write the graph elsewhere\n",
                  Printable(output).c_str());
        return 1;
    }
    std::string bytes;
    if (!RenderGraph(dot, output, bytes)) return 1;
    if (!WriteWholeFile(output, bytes.data(), bytes.size(), error)) {
        ToolPrint(stderr, "cannot write %s: %s\n", Printable(output).c_str(), error.c_str());
        return 1;
    }
    return verdict;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        ToolWrite(stdout, kUsage);
        return 0;
    }
    if (command == "--version") {
        PrintVersion("taruk-level");
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const bool strict = command == "check" && std::strcmp(argv[i], "--strict") == 0;
        const bool graphOutput = command == "graph" && std::strcmp(argv[i], "-o") == 0;
        if (command != "build" && IsOption(argv[i]) && !strict && !graphOutput) {
            return UnknownOption(argv[i]);
        }
    }
    if (command == "build") return Build(argc, argv);
    if (command == "dump") {
        if (argc == 3) return Dump(argv[2]);
        return Usage("dump takes one level file");
    }
    if (command == "check") return Check(argc, argv);
    if (command == "graph") return Graph(argc, argv);
    const std::string why = "unknown command '" + PrintableWord(command) +
                            "'; the commands are build, dump, check and graph";
    return Usage(why.c_str());
}

} // namespace

int main(int argc, char** argv) {
    InstallLastResortHandler("taruk-level");
    UseUtf8Arguments(argc, argv);
    IgnoreFileSizeSignal();
    return FinishToolOutput("taruk-level", Run(argc, argv));
}
