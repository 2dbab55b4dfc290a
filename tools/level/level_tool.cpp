// taruk-level: builds level files from their text source, prints a level file as
// that source, and checks a file with the game's own loader, naming the first rule
// it breaks.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/level_document.h"
#include "common/level_rules_text.h"
#include "common/level_text.h"
#include "shell/version.h"
#include "world/level_file.h"
#include "world/level_loader.h"

namespace {

// Larger than any level the header's 16-bit counts can describe.
constexpr uint64_t kLargestLevelBytes = kLevelFixedBytes + uint64_t{65535} * (24 + 42 + 16 + 96);

constexpr int kExitUsage = 1;
constexpr int kExitUnknownOption = 2;

constexpr char kUsage[] =
    "usage: taruk-level build SOURCE -o FILE.dat [--no-check]\n"
    "       taruk-level dump FILE.dat\n"
    "       taruk-level check FILE.dat\n"
    "       taruk-level --help | --version\n"
    "build turns a level source (text) into a level file, checked with the game's own\n"
    "rules unless --no-check; dump prints a level file as source; check loads a file as\n"
    "the game does and prints ok or the rule it breaks.\n"
    "Exit code 0 for ok; 1 for a failure or wrong arguments; 2 for an unknown option.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int UnknownOption(const char* arg) {
    std::fprintf(stderr, "taruk-level: unknown option '%s'\n", arg);
    std::fputs(kUsage, stderr);
    return kExitUnknownOption;
}

bool IsOption(const char* arg) {
    return arg[0] == '-' && arg[1] != 0;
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

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    struct stat st {};
    if (stat(path, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kLargestLevelBytes) {
        error = "has " + std::to_string(st.st_size) + " bytes, more than any level can hold";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    return true;
}

// Writes next to the target and renames, so a failed write never leaves half a level.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
    }
    return ok;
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
        } else if (source == nullptr && !IsOption(argv[i])) {
            source = argv[i];
        } else if (IsOption(argv[i]) && std::strcmp(argv[i], "-o") != 0) {
            return UnknownOption(argv[i]);
        } else {
            return Usage();
        }
    }
    if (source == nullptr || output == nullptr) return Usage();
    struct stat st {};
    if (stat(source, &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "%s: %s\n", source,
                     S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file");
        return 1;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: %s\n", source, std::strerror(errno));
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot be read\n", source);
        return 1;
    }
    LevelDocument doc;
    std::string error;
    if (!ParseLevelText(text.str(), doc, error)) {
        std::fprintf(stderr, "%s:%s\n", source, error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = EncodeLevel(doc);
    if (check) {
        LevelCheck c = CheckBytes(bytes);
        if (c.error != LevelError::None) {
            std::fprintf(stderr,
                         "%s: the game would reject this level: %s\n"
                         "(--no-check writes it anyway)\n",
                         source, DescribeLevelCheck(c).c_str());
            return 1;
        }
    }
    if (!WriteFileAtomically(output, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", output, error.c_str());
        return 1;
    }
    return 0;
}

int Dump(const char* path) {
    std::vector<uint8_t> bytes;
    std::string error;
    LevelDocument doc;
    if (!ReadWholeFile(path, bytes, error) ||
        !DecodeLevel(bytes.data(), bytes.size(), doc, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    const std::string text = PrintLevelText(doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    LevelCheck c = CheckBytes(bytes);
    if (c.error != LevelError::None) {
        std::fprintf(stderr, "%s: note: the game rejects this file: %s\n", path,
                     DescribeLevelCheck(c).c_str());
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
        std::printf("%s\n", DescribeLevelCheck(c).c_str());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        PrintVersion("taruk-level");
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (command != "build" && IsOption(argv[i])) return UnknownOption(argv[i]);
    }
    if (command == "build") return Build(argc, argv);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    return Usage();
}
