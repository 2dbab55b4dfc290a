// SPDX-License-Identifier: MIT
// Writing the recorded key script, line by line as the session goes on. The file
// itself is opened by the file layer of the platform (OpenRecordingFile).
#include "platform/shared/key_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/shared/printable.h"

namespace {

// The script's names, in the order of platform::Key.
constexpr const char* kScriptNames[] = {"W", "UP",    "S",     "DOWN", "A",   "D", "LEFT", "RIGHT",
                                        "E", "SPACE", "SHIFT", "M",    "F12", "C", "TAB",  "ESC"};
static_assert(sizeof kScriptNames / sizeof kScriptNames[0] ==
              static_cast<size_t>(platform::Key::Count));

constexpr uint32_t kEscBit = 1u << static_cast<uint32_t>(platform::Key::Esc);

// Each line is a flush point: written through to the file, which takes its name at the
// first one that succeeds.
void Put(KeyRecorder& r, const std::string& text) {
    if (r.file == nullptr) return;
    if (std::fputs(text.c_str(), r.file) < 0 || std::fflush(r.file) != 0) r.writeFailed = true;
    if (r.writeFailed || r.temporary.empty()) return;
    if (!RenameRecordingFile(r.temporary, r.target)) {
        r.writeFailed = true;
        return;
    }
    r.temporary.clear();
}

void WriteRun(KeyRecorder& r, uint32_t last) {
    const std::string keys = ScriptKeys(r.runKeys, r.runUnfocused);
    if (keys.empty()) return; // frames without keys need no line
    char range[32];
    if (last != r.runFirst) {
        std::snprintf(range, sizeof range, "%u-%u ", r.runFirst, last);
    } else {
        std::snprintf(range, sizeof range, "%u ", r.runFirst);
    }
    Put(r, range + keys + "\n");
}

} // namespace

std::string ScriptKeys(uint32_t keyMask, bool unfocused) {
    if (unfocused) return "UNFOCUS";
    std::string text;
    for (size_t i = 0; i < sizeof kScriptNames / sizeof kScriptNames[0]; ++i) {
        if ((keyMask & (1u << i)) == 0) continue;
        if (!text.empty()) text += "+";
        text += kScriptNames[i];
    }
    return text;
}

bool RecorderOpen(KeyRecorder& r, const char* path, const char* level, std::string& error) {
    r = KeyRecorder{};
    r.file = OpenRecordingFile(path, r.temporary, error);
    if (r.file != nullptr) r.target = path;
    if (r.file == nullptr) {
        error = "cannot write the recording '" + taruk_platform::Printable(path) + "': " + error;
        return false;
    }
    errno = 0;
    Put(r, std::string("# keys of a taruk session on ") +
               (level != nullptr && level[0] != 0 ? level : "the default level") +
               ", one line per run of frames (taruk-replay --input)\n");
    if (r.writeFailed) {
        const int failure = errno;
        error = "cannot write the recording '" + taruk_platform::Printable(path) + "'" +
                (failure != 0 ? std::string(": ") + std::strerror(failure) : std::string());
        std::fclose(r.file);
        r.file = nullptr;
        // Nothing of it reached the target's name: the file that was there stays.
        if (!r.temporary.empty()) RemoveRecordingFile(r.temporary);
        r.temporary.clear();
        return false;
    }
    return true;
}

void RecorderAddFrame(KeyRecorder& r, uint32_t keyMask, bool unfocused) {
    if (r.file == nullptr) return;
    if (unfocused) keyMask = 0; // nothing is sampled without focus
    const uint32_t frame = r.frames++;
    if (frame == 0) {
        r.runFirst = 0;
        r.runKeys = keyMask;
        r.runUnfocused = unfocused;
        return;
    }
    if (keyMask == r.runKeys && unfocused == r.runUnfocused) return;
    WriteRun(r, frame - 1);
    r.runFirst = frame;
    r.runKeys = keyMask;
    r.runUnfocused = unfocused;
}

bool RecorderClose(KeyRecorder& r, const char* lastState) {
    if (r.file == nullptr) return true;
    if (r.frames > 0) {
        const uint32_t last = r.frames - 1;
        if (r.runUnfocused || (r.runKeys & kEscBit) != 0) {
            WriteRun(r, last);
        } else {
            // Esc in the last frame ends the replay after it, as the session ended
            // there. A frame without focus does not see Esc; --frames gives the length.
            if (last > r.runFirst) WriteRun(r, last - 1);
            r.runFirst = last;
            r.runKeys |= kEscBit;
            WriteRun(r, last);
        }
    }
    Put(r, "# " + std::to_string(r.frames) + " frames; replay with --frames " +
               std::to_string(r.frames) + "\n");
    if (lastState != nullptr && r.frames > 0) {
        Put(r, std::string("# last frame: ") + lastState + "\n");
    }
    const bool closed = std::fclose(r.file) == 0;
    r.file = nullptr;
    // Only when even the first flush failed, and then RecorderOpen has already said so.
    if (!r.temporary.empty()) RemoveRecordingFile(r.temporary);
    r.temporary.clear();
    return closed && !r.writeFailed;
}
