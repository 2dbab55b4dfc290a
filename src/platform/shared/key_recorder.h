// The recording of a session as the key script taruk-replay reads: for each frame,
// the keys the frame's keyboard sample found down, or UNFOCUS when the window was not
// in front. Equal frames in a row become one "F-L KEYS" line, written as soon as the
// run ends, so a session that ends abruptly keeps what was played.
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
};

// Creates (or empties) the file and writes its opening comment. False with `error`
// set when it cannot be written.
bool RecorderOpen(KeyRecorder& r, const char* path, const char* level, std::string& error);
// One frame: keyMask has bit n set for platform::Key n held during its sample.
void RecorderAddFrame(KeyRecorder& r, uint32_t keyMask, bool unfocused);
// Writes the last run, an ESC in the last frame (so the replay ends where the
// session ended) and the closing comment, and closes the file. False when any write
// failed. `lastState`, when given, becomes a closing comment "# last frame: ...".
bool RecorderClose(KeyRecorder& r, const char* lastState);

// Creates or empties the recording's file for writing, from the file layer of the
// platform (posix/, win32/): never through a link planted at the name, never a FIFO, a
// device or a directory. nullptr with `error` (the system's reason) when it cannot.
FILE* OpenRecordingFile(const char* path, std::string& error);

// "W+UP+SHIFT" for a mask, "UNFOCUS" for a frame without focus; empty for no key.
std::string ScriptKeys(uint32_t keyMask, bool unfocused);
