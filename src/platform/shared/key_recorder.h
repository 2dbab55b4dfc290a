// SPDX-License-Identifier: MIT
// The recording of a session as the key script taruk-replay reads: for each frame,
// the keys the frame's keyboard sample found down, or UNFOCUS when the window was not
// in front. Equal frames in a row become one "F-L KEYS" line, written as soon as the
// run ends, so a session that ends abruptly keeps what was played. The file is begun
// under a temporary name beside its target and takes the target's name at the first
// flush that reaches the disk: a recording that cannot start leaves an older file as
// it was, and every later flush lands in the file under its own name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct KeyRecorder {
    FILE* file = nullptr;
    uint32_t frames = 0; // frames recorded so far
    uint32_t runFirst = 0;
    uint32_t runKeys = 0;
    bool runUnfocused = false;
    bool writeFailed = false;
    std::string target;    // the name the recording is for
    std::string temporary; // its name until the first flush; empty from then on
};

// Begins the file beside `path` and writes its opening comment, which gives it the name
// `path` (replacing an older file). False with `error` set, and nothing at `path`
// changed, when it cannot be written.
bool RecorderOpen(KeyRecorder& r, const char* path, const char* level, std::string& error);
// One frame: keyMask has bit n set for platform::Key n held during its sample.
void RecorderAddFrame(KeyRecorder& r, uint32_t keyMask, bool unfocused);
// Writes the last run, an ESC in the last frame (so the replay ends where the
// session ended) and the closing comment, and closes the file. False when any write
// failed. `lastState`, when given, becomes a closing comment "# last frame: ...".
bool RecorderClose(KeyRecorder& r, const char* lastState);

// The recording's file, from the file layer of the platform (posix/, win32/). Open creates
// a new file beside `path` under a temporary name ("NAME.<pid>.<n>.tmp", as the tools'
// writers name theirs), exclusively, so nothing planted there is written through; a
// directory or a special file at `path` is refused. nullptr with `error` (the system's
// reason) when it cannot. Rename gives the temporary file the target's name, replacing
// what is there (a link there is replaced, never followed); Remove deletes it.
FILE* OpenRecordingFile(const char* path, std::string& temporary, std::string& error);
bool RenameRecordingFile(const std::string& temporary, const std::string& target);
void RemoveRecordingFile(const std::string& temporary);

// "W+UP+SHIFT" for a mask, "UNFOCUS" for a frame without focus; empty for no key.
std::string ScriptKeys(uint32_t keyMask, bool unfocused);
