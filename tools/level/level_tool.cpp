// taruk-level: builds level files from their text source, prints a level file as
// that source, and checks a file with the game's own loader, naming the first rule
// it breaks.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/level_document.h"
#include "common/level_rules_text.h"
#include "common/level_text.h"
#include "common/printable.h"
#include "common/scene_walls.h"
#include "world/level_file.h"
#include "world/level_loader.h"

namespace {

// Larger than any level the header's 16-bit counts can describe.
constexpr uint64_t kLargestLevelBytes = kLevelFixedBytes + uint64_t{65535} * (24 + 42 + 16 + 96);

int Usage() {
    std::fprintf(stderr, "usage: taruk-level build SOURCE -o FILE.dat [--no-check]\n"
                         "       taruk-level dump FILE.dat\n"
                         "       taruk-level check FILE.dat\n");
    return 1;
}

// Why a path cannot be read as a level, in words.
std::string OpenFailure(const char* path, int openErrno) {
    struct stat st {};
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
        if (!S_ISREG(st.st_mode)) return "is not a regular file";
    }
    return std::strerror(openErrno);
}

// Played by the game's scene player once the file is written; a warning only.
void WarnAboutSceneInsideWall(const char* source, const char* output) {
    SceneWallHit hit;
    if (FindSceneInsideWall(output, hit)) {
        std::fprintf(stderr, "%s: warning: %s\n", Printable(source).c_str(),
                     DescribeSceneInsideWall(hit).c_str());
    }
}

LevelCheck CheckBytes(const std::vector<uint8_t>& bytes) {
    auto staging = std::make_unique<LoaderStaging>();
    ByteSource source = MemorySource(bytes.data(), bytes.size());
    StagedLevel staged;
    return ParseLevel(source, *staging, UseStartPose, 0, 0, staged);
}

int Build(int argc, char** argv) {
    const char* source = nullptr;
    const char* output = nullptr;
    bool check = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--no-check") == 0) {
            check = false;
        } else if (source == nullptr && argv[i][0] != '-') {
            source = argv[i];
        } else {
            return Usage();
        }
    }
    if (source == nullptr || output == nullptr) return Usage();
    std::string text;
    std::string error;
    if (!ReadWholeText(source, kMaxTextFileBytes, "bytes a level source may have", text, error)) {
        std::fprintf(stderr, "%s: %s\n", Printable(source).c_str(), Printable(error).c_str());
        return 1;
    }
    LevelDocument doc;
    if (!ParseLevelText(text, doc, error)) {
        std::fprintf(stderr, "%s:%s\n", Printable(source).c_str(), Printable(error).c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = EncodeLevel(doc);
    if (check) {
        LevelCheck c = CheckBytes(bytes);
        if (c.error != LevelError::None) {
            std::fprintf(stderr,
                         "%s: the game would reject this level: %s\n"
                         "(--no-check writes it anyway)\n",
                         Printable(source).c_str(), Printable(DescribeLevelCheck(c)).c_str());
            return 1;
        }
    }
    if (!WriteWholeFile(output, bytes, error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", Printable(output).c_str(), error.c_str());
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
        std::fprintf(stderr, "%s: %s\n", Printable(path).c_str(), Printable(error).c_str());
        return 1;
    }
    const std::string text = PrintLevelText(doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    LevelCheck c = CheckBytes(bytes);
    if (c.error != LevelError::None) {
        std::fprintf(stderr, "%s: note: the game rejects this file: %s\n", Printable(path).c_str(),
                     Printable(DescribeLevelCheck(c)).c_str());
    }
    return 0;
}

int Check(const char* path) {
    auto staging = std::make_unique<LoaderStaging>();
    StagedLevel staged;
    errno = 0;
    LevelCheck c = CheckLevelFile(path, *staging, UseStartPose, 0, 0, staged);
    if (c.error == LevelError::None) {
        std::printf("ok\n");
        return 0;
    }
    if (c.error == LevelError::OpenFailed) {
        std::printf("file: cannot be opened: %s\n", OpenFailure(path, errno).c_str());
    } else {
        std::printf("%s\n", Printable(DescribeLevelCheck(c)).c_str());
    }
    return 1;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build") return Build(argc, argv);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    std::string error;
    if (!FinishStandardOutput(error)) {
        std::fprintf(stderr, "taruk-level: cannot write the standard output: %s\n", error.c_str());
        return 1;
    }
    return code;
}
