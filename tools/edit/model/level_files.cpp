// SPDX-License-Identifier: MIT
// Level files for the editor, through the tools' level codec (DecodeLevel, EncodeLevel,
// the source parser and the in-place rewrite) and their file layer (the whole-file
// reader, FileBatch for files that change together).
#include "level_files.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "common/file_io.h"
#include "common/level_source_rewrite.h"
#include "common/level_text.h"
#include "edit_paths.h"
#include "level_checks.h"

namespace {

std::function<void(const std::string&)> gBeforeWrite;

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    }
    return true;
}

OpenedLevel Failure(OpenedLevel::Kind kind, std::string message) {
    OpenedLevel out;
    out.kind = kind;
    out.message = std::move(message);
    return out;
}

OpenedLevel FromSource(const LevelPaths& paths, const LevelDocument& doc, std::string text) {
    OpenedLevel out;
    out.kind = OpenedLevel::Opened;
    out.doc = doc;
    out.sourceText = std::move(text);
    out.fromSource = true;
    out.openedPath = paths.txt;
    return out;
}

struct FileWrite {
    std::string path;
    std::vector<uint8_t> bytes;
    bool existed = false; // the path held a file before: a rollback writes it back
    std::vector<uint8_t> previous;
};

} // namespace

LevelPaths PathsForLevel(const std::string& argument, const std::string& assetsDir) {
    std::string stem = argument;
    if (EndsWith(argument, ".dat") || EndsWith(argument, ".txt")) {
        stem = argument.substr(0, argument.size() - 4);
    } else if (argument.find('/') == std::string::npos && !PathExists(argument)) {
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

OpenedLevel ReadLevelPair(const LevelPaths& paths, const std::string& named, OpenPick pick) {
    const bool haveTxt = PathExists(paths.txt);
    const bool haveDat = PathExists(paths.dat);
    if (!haveTxt && !haveDat) {
        return Failure(OpenedLevel::Missing, named + ": no such level; File > New makes one");
    }
    std::string error;
    std::vector<uint8_t> datBytes;
    LevelDocument datDoc;
    if (haveDat) {
        if (!ReadFileBytes(paths.dat, datBytes, error)) return Failure(OpenedLevel::Failed, error);
        if (!DecodeLevel(datBytes.data(), datBytes.size(), datDoc, error)) {
            // A level file that is no level is no rival to its source.
            if (!haveTxt || pick == OpenPick::Level) {
                return Failure(OpenedLevel::Failed, paths.dat + ": " + error);
            }
            datBytes.clear();
        }
    }
    std::string text, sourceError;
    LevelDocument sourceDoc;
    bool sourceOk = false;
    if (haveTxt) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(paths.txt, bytes, error)) return Failure(OpenedLevel::Failed, error);
        text.assign(bytes.begin(), bytes.end());
        sourceOk = ParseLevelText(text, sourceDoc, error);
        if (!sourceOk) sourceError = paths.txt + ":" + error;
    }

    auto fromLevel = [&] {
        OpenedLevel out;
        out.kind = OpenedLevel::Opened;
        out.doc = datDoc;
        out.openedPath = paths.dat;
        // The source is kept as the text to save into only while it parses; otherwise
        // the first save prints it afresh (its old text goes to the .bak file).
        if (sourceOk) out.sourceText = text;
        if (!haveTxt) {
            out.note = "the source " + paths.txt + " is made at the first save";
        } else if (!sourceOk) {
            out.note = "the source has errors (" + sourceError + "); saving replaces it";
        }
        return out;
    };
    if (!haveTxt || pick == OpenPick::Level) return fromLevel();
    if (pick == OpenPick::Source || !haveDat || datBytes.empty()) {
        if (!sourceOk) return Failure(OpenedLevel::Failed, sourceError);
        OpenedLevel out = FromSource(paths, sourceDoc, text);
        if (haveDat && datBytes.empty()) {
            out.note = paths.dat + " is not a level file; saving replaces it";
        } else if (haveDat && EncodeLevel(sourceDoc) != datBytes) {
            out.note = paths.dat + " differs from the source; saving rebuilds it";
        }
        return out;
    }
    if (sourceOk && EncodeLevel(sourceDoc) == datBytes) return FromSource(paths, sourceDoc, text);
    // They differ. A source written after its level file is the latest work (a hand
    // edit not yet built, a level saved as its source only): it opens. Otherwise the
    // user says which one holds the work.
    // A source with errors cannot be shown: the level file beside it can, if the user
    // wants it (its first save then replaces the source, which its backup keeps).
    if (sourceOk && FileWriteTime(paths.txt) > FileWriteTime(paths.dat)) {
        OpenedLevel out = FromSource(paths, sourceDoc, text);
        out.note = paths.dat + " is older and differs; saving rebuilds it";
        return out;
    }
    OpenedLevel out;
    out.kind = OpenedLevel::Ask;
    out.txtTime = FileTimeText(paths.txt);
    out.datTime = FileTimeText(paths.dat);
    out.message = sourceOk ? paths.dat + " is newer than " + paths.txt +
                                 " and differs from what the source builds to"
                           : paths.txt + " has errors (" + sourceError + "); " + paths.dat +
                                 " can be opened in its place";
    return out;
}

std::string RejectionOf(const LevelDocument& doc) {
    // The warnings do not matter here, only the game's rules: a portal that arrives in a
    // wall of another level is that level's trouble, and the game still takes this one.
    for (const LevelProblem& p : CheckLevelDocument(doc, CheckContext{})) {
        if (p.error && !p.destination) return p.text;
    }
    return std::string();
}

void SetBeforeLevelWrite(std::function<void(const std::string& path)> hook) {
    gBeforeWrite = std::move(hook);
}

SaveOutcome SaveLevelPair(const LevelPaths& paths, const LevelDocument& doc,
                          const std::string& sourceText, bool backedUpTxt, bool backedUpDat) {
    SaveOutcome out;
    out.rejection = RejectionOf(doc);
    const bool writeDat = out.rejection.empty();
    out.savedText = RewriteLevelSource(sourceText, doc);

    // In batch order: the backups, the level file, then the source, so that the source
    // is never older than the level file it was saved with.
    std::vector<FileWrite> writes;
    auto previous = [&](const std::string& path, FileWrite& w) {
        w.existed = PathExists(path);
        if (!w.existed || ReadWholeFile(path, kMaxTextFileBytes, "bytes a level may have",
                                        w.previous, out.error)) {
            return true;
        }
        out.failedPath = path;
        out.error = "its old version cannot be read (" + out.error + ")";
        return false;
    };
    FileWrite txt{paths.txt, {out.savedText.begin(), out.savedText.end()}, false, {}};
    FileWrite dat{paths.dat, writeDat ? EncodeLevel(doc) : std::vector<uint8_t>{}, false, {}};
    if (!previous(paths.txt, txt) || (writeDat && !previous(paths.dat, dat))) return out;
    if (!backedUpTxt && txt.existed)
        writes.push_back({paths.txt + ".bak", txt.previous, false, {}});
    if (writeDat && !backedUpDat && dat.existed) {
        writes.push_back({paths.dat + ".bak", dat.previous, false, {}});
    }
    if (writeDat) writes.push_back(dat);
    writes.push_back(txt);

    FileBatch batch;
    for (const FileWrite& w : writes) {
        if (gBeforeWrite) gBeforeWrite(w.path);
        if (!batch.Add(w.path, w.bytes, out.error)) {
            out.failedPath = w.path;
            return out;
        }
    }
    std::string failed;
    if (gBeforeWrite) gBeforeWrite(std::string());
    if (!batch.Commit(failed, out.error)) {
        out.failedPath = failed;
        // The batch removed what it had created; what it had replaced before the failed
        // rename gets its old content back, so the pair still agrees.
        for (const FileWrite& w : writes) {
            if (w.path == failed) break;
            std::string ignored;
            if (w.existed) WriteWholeFile(w.path, w.previous, ignored);
        }
        return out;
    }
    out.ok = true;
    out.levelWritten = writeDat;
    out.backedUpTxt = true;
    out.backedUpDat = backedUpDat || writeDat;
    return out;
}
