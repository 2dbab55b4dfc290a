// SPDX-License-Identifier: MIT
// Recovery files and the recent list, written through the tools' atomic writer so that a
// crash while writing one never leaves half of it.
#include "recovery_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "common/level_text.h"
#include "common/utf8_path.h"
#include "edit_paths.h"

namespace {

// Keeps unsaved levels as text files in the recovery directory of the editor's state directory,
// and the list of recent files beside it. A recovery file is this header line followed by the
// printed level, and the finders give the whole text, header included, to ParseLevelText. A named
// level's file is found again by encoding the level's path, an untitled one by listing the
// directory for its prefix. Without a state directory the path functions return an empty string,
// and the finders report nothing.
constexpr const char kRecoveryHeader[] = "# taruk-edit recovery of ";
// NewUntitledRecoveryPath writes this prefix and FindUntitledRecoveries looks for it, so files
// already on disk are found only while it stays the same.
constexpr const char kUntitledPrefix[] = "untitled-";
constexpr size_t kMaxEncodedName = 180; // well inside the 255 bytes a file name may have

// A file name that stands for the whole path: every byte but letters, digits, '.', '_'
// and '-' as %XX, so two paths never share a name. A name too long keeps its end (the
// level's own name) and a hash of the whole.
std::string EncodedName(const std::string& path) {
    std::string out;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating zero. '%' itself is escaped as %25,
            // which keeps the encoding unambiguous: "/a b.txt" becomes "%2Fa%20b.txt".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() > kMaxEncodedName) {
        uint64_t hash = 1469598103934665603ull; // FNV-1a
        for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
        char tag[20];
        std::snprintf(tag, sizeof tag, "%016llx-", static_cast<unsigned long long>(hash));
        // The tag takes 17 characters, 16 hex digits and a dash, so the last 163 of the encoded
        // name fit and the result is exactly 180 long. The cut may fall inside a %XX, which does
        // no harm as the name is only compared, not decoded.
        out = tag + out.substr(out.size() - (kMaxEncodedName - 17));
    }
    return out;
}

// Drops the reader's message: the callers treat a file that cannot be read like one that is not
// there.
bool ReadText(const std::string& path, std::string& text) {
    std::string error;
    return ReadWholeText(path, kMaxTextFileBytes, "bytes the editor keeps", text, error);
}

} // namespace

// LevelSession::recoveryPath and FindRecovery both get the name here, so the file written for a
// level is the one looked for when it is opened again.
std::string RecoveryPathFor(const std::string& txtPath) {
    const std::string dir = EditorStateDirectory();
    if (dir.empty()) return std::string();
    return dir + "/recovery/" + EncodedName(AbsolutePath(txtPath));
}

// Each call reads the clock anew, so the caller has to keep the result to go on using the same
// file.
std::string NewUntitledRecoveryPath() {
    const std::string dir = EditorStateDirectory();
    if (dir.empty()) return std::string();
    // The wall clock in nanoseconds tells two editors started side by side apart.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return dir + "/recovery/" + kUntitledPrefix +
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

namespace {

bool WriteRecoveryText(const std::string& recoveryPath, const std::string& text,
                       std::string& error) {
    // The directory is made on demand, just before the first file needs it.
    const size_t slash = recoveryPath.rfind('/');
    if (slash != std::string::npos && !MakeDirectories(recoveryPath.substr(0, slash))) {
        error = recoveryPath.substr(0, slash) + ": cannot be made";
        return false;
    }
    if (!WriteWholeFile(recoveryPath, std::vector<uint8_t>(text.begin(), text.end()), error)) {
        error = recoveryPath + ": " + error;
        return false;
    }
    return true;
}

} // namespace

bool WriteRecovery(const std::string& recoveryPath, const std::string& txtPath,
                   const LevelDocument& doc, std::string& error) {
    // The path in the header tells a reader whose work this is; FindRecovery goes by the file's
    // name instead.
    return WriteRecoveryText(
        recoveryPath, kRecoveryHeader + AbsolutePath(txtPath) + "\n" + PrintLevelText(doc), error);
}

bool WriteRecovery(const std::string& recoveryPath, const LevelDocument& doc, std::string& error) {
    // The header has to become a std::string first, since two character arrays cannot be joined
    // with +.
    return WriteRecoveryText(
        recoveryPath, std::string(kRecoveryHeader) + "a new level\n" + PrintLevelText(doc), error);
}

std::vector<FoundRecovery> FindUntitledRecoveries() {
    std::vector<FoundRecovery> out;
    const std::string dir = EditorStateDirectory();
    if (dir.empty()) return out;
    std::error_code ec;
    // With the error code passed in, a recovery directory that does not exist yet gives an empty
    // loop instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(PathFromUtf8(dir + "/recovery"), ec)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        // Passes over the files of named levels: an encoded POSIX absolute path begins with %2F,
        // or with hex digits when shortened, so it cannot start with this prefix.
        if (name.rfind(kUntitledPrefix, 0) != 0) continue;
        FoundRecovery r;
        // Spelt as NewUntitledRecoveryPath spells it, so the two name the file alike.
        r.path = dir;
        r.path += "/recovery/";
        r.path += name;
        std::string text, error;
        // A file that does not parse is left out of the list but stays on disk.
        if (!ReadText(r.path, text) || !ParseLevelText(text, r.doc, error)) continue;
        r.found = true;
        r.time = FileTimeText(r.path);
        out.push_back(std::move(r));
    }
    // The names end in the time they were made.
    std::sort(out.begin(), out.end(),
              [](const FoundRecovery& a, const FoundRecovery& b) { return a.path > b.path; });
    return out;
}

FoundRecovery FindRecovery(const std::string& txtPath, const std::string& datPath) {
    FoundRecovery out;
    out.path = RecoveryPathFor(txtPath);
    const int64_t written = FileWriteTime(out.path);
    if (out.path.empty() || written == kNoFileTime) return out;
    // Only a recovery file newer than both files of the pair is offered; a tie counts as not
    // newer. Written at 100 beside a source of 90 and a level file of 100, it is passed over. The
    // result still carries the path, with found left false.
    if (written <= FileWriteTime(txtPath) || written <= FileWriteTime(datPath)) return out;
    std::string text, error;
    if (!ReadText(out.path, text) || !ParseLevelText(text, out.doc, error)) return out;
    out.found = true;
    out.time = FileTimeText(out.path);
    return out;
}

// Compares the two levels as printed text, so levels that print alike give an empty list. Lines
// only in the saved level come out with "- ", lines only in the recovered one with "+ ".
std::vector<std::string> CompareLevels(const LevelDocument& saved, const LevelDocument& recovered) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();) {
            // The last line may lack a newline: find then returns npos, which min turns into the
            // end of the text.
            const size_t end = std::min(text.find('\n', at), text.size());
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    const std::vector<std::string> a = lines(PrintLevelText(saved));
    const std::vector<std::string> b = lines(PrintLevelText(recovered));
    // The longest common subsequence of lines: a level prints in a few hundred lines.
    std::vector<std::vector<uint32_t>> common(a.size() + 1, std::vector<uint32_t>(b.size() + 1));
    // Filled from the end, so that common[i][j] is the longest match between the lines from i and
    // the lines from j on. The extra row and column stay zero and stand for an exhausted side.
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::vector<std::string> out;
    size_t i = 0, j = 0;
    // Walks forward, dropping the line whose loss keeps the longer match; a tie takes the removal
    // first. Saved A B C against recovered A X C gives "- B", "+ X".
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out.push_back("- " + a[i++]);
        } else {
            out.push_back("+ " + b[j++]);
        }
    }
    return out;
}

std::string RecentFilesPath() {
    const std::string dir = EditorStateDirectory();
    return dir.empty() ? dir : dir + "/recent";
}

std::vector<std::string> ReadRecentFiles() {
    std::vector<std::string> out;
    std::string text;
    const std::string path = RecentFilesPath();
    if (path.empty() || !ReadText(path, text)) return out;
    for (size_t at = 0; at < text.size() && out.size() < kMaxRecentFiles;) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        // The first of several equal lines wins, which keeps the most recent place of a file.
        if (!line.empty() && std::find(out.begin(), out.end(), line) == out.end()) {
            out.push_back(line);
        }
        at = end + 1;
    }
    return out;
}

bool RememberRecentFile(const std::string& path, std::string& error) {
    const std::string file = RecentFilesPath();
    if (file.empty()) {
        error = "no home directory to keep the recent files in";
        return false;
    }
    const std::string absolute = AbsolutePath(path);
    std::vector<std::string> list = ReadRecentFiles();
    // Erasing before inserting moves a known file to the front instead of listing it twice: A B C
    // becomes C A B when C is opened. The cut to kMaxRecentFiles comes last, so it drops the
    // oldest entry.
    list.erase(std::remove(list.begin(), list.end(), absolute), list.end());
    list.insert(list.begin(), absolute);
    if (list.size() > kMaxRecentFiles) list.resize(kMaxRecentFiles);
    std::string text;
    for (const std::string& entry : list) text += entry + "\n";
    if (!MakeDirectories(EditorStateDirectory())) {
        error = EditorStateDirectory() + ": cannot be made";
        return false;
    }
    if (!WriteWholeFile(file, std::vector<uint8_t>(text.begin(), text.end()), error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}
