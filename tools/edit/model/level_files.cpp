// Level files for the editor, through the tools' level codec (DecodeLevel, EncodeLevel,
// the source printer and parser) and their atomic file writer.
#include "level_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_io.h"
#include "common/level_text.h"
#include "level_checks.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

LevelPaths PathsForLevel(const std::string& argument, const std::string& assetsDir) {
    std::string stem = argument;
    if (EndsWith(argument, ".dat") || EndsWith(argument, ".txt")) {
        stem = argument.substr(0, argument.size() - 4);
    } else if (argument.find('/') == std::string::npos && !Exists(argument)) {
        stem = assetsDir + "/" + argument; // a bare name lives in assets/
    }
    return {stem + ".dat", stem + ".txt"};
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // A level file or a source: the tools' reader refuses FIFOs, devices and anything
    // larger than the text cap (which is larger than any level) before reading.
    if (!ReadWholeFile(path, kMaxTextFileBytes, "bytes a level or its source may have", bytes,
                       error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

OpenResult OpenLevel(const LevelPaths& paths, LevelDocument& doc, std::string& error) {
    std::vector<uint8_t> bytes;
    LevelDocument read;
    if (Exists(paths.dat)) {
        if (!ReadFileBytes(paths.dat, bytes, error)) return OpenResult::Failed;
        if (!DecodeLevel(bytes.data(), bytes.size(), read, error)) {
            error = paths.dat + ": " + error;
            return OpenResult::Failed;
        }
    } else if (Exists(paths.txt)) {
        if (!ReadFileBytes(paths.txt, bytes, error)) return OpenResult::Failed;
        if (!ParseLevelText(std::string(bytes.begin(), bytes.end()), read, error)) {
            error = paths.txt + ":" + error;
            return OpenResult::Failed;
        }
    } else {
        return OpenResult::New;
    }
    doc = read;
    return OpenResult::Opened;
}

bool WriteLevelBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
    // The tools' writer: the whole file or the old one, never half a level, never through
    // a link planted at the name.
    if (!WriteWholeFile(path, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool SaveLevel(const LevelDocument& doc, const LevelPaths& paths, bool sourceOnly,
               std::string& error) {
    const std::string text = PrintLevelText(doc);
    if (!WriteLevelBytes(paths.txt, std::vector<uint8_t>(text.begin(), text.end()), error)) {
        return false;
    }
    if (sourceOnly) return true;
    return WriteLevelBytes(paths.dat, EncodeLevel(doc), error);
}

bool SaveCheckedLevel(const LevelDocument& doc, const LevelPaths& paths, bool& levelWritten,
                      std::string& rejection, std::string& error) {
    levelWritten = false;
    rejection.clear();
    // The warnings do not matter here, only the game's rules.
    for (const LevelProblem& p : CheckLevelDocument(doc, CheckContext{})) {
        if (p.error) {
            rejection = p.text;
            break;
        }
    }
    if (!SaveLevel(doc, paths, !rejection.empty(), error)) return false;
    levelWritten = rejection.empty();
    return true;
}
