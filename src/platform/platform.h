// SPDX-License-Identifier: MIT
// The only door to the operating system. The engine calls these free functions and
// the backend linked into the executable provides them: sdl/ for the program,
// headless/ for the tests and taruk-replay; posix/ provides the file and
// shared-memory groups to both. On Windows win32/ is the program's backend and also
// provides the file and shared-memory groups, to itself and to headless/.
#pragma once

#include <cstddef>
#include <cstdint>

struct Framebuffer;

namespace platform {

// --- time -------------------------------------------------------------------
uint32_t TickCount();      // milliseconds, wraps at 2^32
void SleepMs(uint32_t ms); // the headless clock advances only here
void TimerPeriodBegin();   // 1 ms scheduler period where the OS has one
void TimerPeriodEnd();

// --- window -----------------------------------------------------------------
// Opens the 1280x960 window. Returns false when no real window can be shown.
bool OpenMainWindow(const char* className, const char* title, int32_t width, int32_t height);
// Takes every pending window event. Returns true when the window asked to end the
// run (Esc key-down or the window closed), the way a quit message would.
bool PumpMessages();
bool IsWindowInFront();
void Present(const Framebuffer& frame);
void CloseMainWindow();

// --- keys -------------------------------------------------------------------
enum class Key : uint8_t {
    W,
    Up,
    S,
    Down,
    A,
    D,
    Left,
    Right,
    E,
    Space,
    Shift,
    M,
    F12,
    C,
    Tab,
    Esc,
    Count
};
bool IsKeyDown(Key key); // either Shift counts for Key::Shift

// --- sound ------------------------------------------------------------------
// Plays a WAV file by the engine's path, replacing whatever plays; silence on any
// failure. StopSound stops it. A sound path is at most kSoundPathBytes long, its
// terminating zero included: the caller's buffer and the backends' copies share it.
constexpr int32_t kSoundPathBytes = 128;
void PlaySoundFile(const char* enginePath, bool loop);
void StopSound();

// --- messages ---------------------------------------------------------------
// One line for the user about something that failed without changing what the
// program does (a level that did not load, a sound that cannot be played). The
// program writes it to standard error after "taruk: "; the headless backend keeps
// it for the caller. The line has no prefix and no line break of its own.
void Report(const char* line);

// --- files (posix, win32) ---------------------------------------------------
// Paths are the engine's Windows-style relative paths; translation to the local
// file system happens inside these calls.
struct File {
#ifdef _WIN32
    void* handle = nullptr; // a HANDLE; nullptr when closed
#else
    int fd = -1;
#endif
};
bool FileOpenRead(const char* enginePath, File& file); // regular files only
bool FileSize(const File& file, uint64_t& size);
// Reads up to n bytes; returns the number delivered (short at the end of the file),
// or -1 on an error.
int64_t FileRead(const File& file, void* buffer, size_t n);
void FileClose(File& file);
// Writes the two pieces as the whole new content of the file, replacing an older
// file only when everything was written; on failure the old file stays untouched.
bool FileReplace(const char* enginePath, const void* a, size_t na, const void* b, size_t nb);
// Why the last of these calls failed, in the system's words: strerror(errno) on Linux,
// FormatMessageW's text for the Windows error code on Windows. Read it at once.
const char* FileErrorText();
// Where a file the user asked for goes when the working directory cannot take it: on
// Windows the program's folder in the user's pictures (%USERPROFILE%\Pictures\TARUK,
// made when missing), written as FileReplace does, its full path left in `where`.
// False, with nothing written, where there is no such folder (Linux) or it fails too.
bool FileReplaceInPictures(const char* fileName, const void* a, size_t na, const void* b, size_t nb,
                           char* where, size_t whereSize);
// The separator a path in a message is written with: the one the system's users know.
#ifdef _WIN32
constexpr char kLocalPathSeparator = '\\';
#else
constexpr char kLocalPathSeparator = '/';
#endif

} // namespace platform

// --- shared memory and other processes (posix, win32) -------------------------
// The preview link's block, the editor's process it watches, and the handshake word
// inside the block. On Linux names are POSIX shared-memory names; one without a
// leading '/' gets one. On Windows they are file-mapping names, taken as they stand.
namespace platform {

struct SharedMemory {
#ifdef _WIN32
    void* mapping = nullptr; // the file-mapping HANDLE
#else
    int fd = -1;
#endif
    uint8_t* base = nullptr; // the mapping, `bytes` long
    size_t bytes = 0;
};

// Opens an existing object read/write and maps its first minBytes. Fails, without
// mapping anything, when the object is missing or smaller than minBytes (measured
// before mapping, so a short object never faults). On Windows the view of minBytes
// fails instead; a section is whole pages, so a shortfall inside its last page still
// maps (and never faults).
bool SharedMemoryOpen(const char* name, size_t minBytes, SharedMemory& out);
// Creates a new object of exactly `bytes` (zero-filled), mode 0600 whatever the umask
// (on Windows: the creator's default security), and maps it. Fails when the name exists
// already; errno then tells why.
bool SharedMemoryCreate(const char* name, size_t bytes, SharedMemory& out);
void SharedMemoryClose(SharedMemory& memory); // unmaps and closes; the name stays
// Removes the name; mappings stay valid. On Windows a name lasts as long as a handle to
// its mapping does, and there is nothing to remove.
bool SharedMemoryRemove(const char* name);
// Runs body(context) with faults on the mapping caught: when another process shrinks the
// object and a page past its new end is touched, the body is abandoned where it stands
// and the result is false instead of the process ending. True when the body returned.
// The body must own nothing that needs cleaning up (no allocations, no locks). A Windows
// section cannot shrink while it is mapped: there the body simply runs.
bool SharedMemoryGuarded(const SharedMemory& memory, void (*body)(void*), void* context);

// A process watched for its end: a pidfd where the kernel has them, else probes with
// kill(pid, 0); on Windows a process handle polled with a zero time-out.
struct ProcessWatch {
#ifdef _WIN32
    void* process = nullptr; // a HANDLE opened for SYNCHRONIZE only
#else
    int pidfd = -1;
#endif
    int32_t pid = 0;
};

// Fails when pid does not name a live process (0 and values above INT32_MAX never do).
bool ProcessWatchOpen(uint32_t pid, ProcessWatch& out);
bool ProcessHasEnded(const ProcessWatch& watch); // never blocks
void ProcessWatchClose(ProcessWatch& watch);

// Waits up to timeoutMs while the 32-bit word still holds `seen`, returning early when
// another process changes it and wakes the waiters. Spurious returns are possible: the
// caller reads the word again. On Windows it sleeps the whole time: no wait on a
// word reaches across processes there.
void WaitForWordChange(const uint32_t* word, uint32_t seen, uint32_t timeoutMs);
// Wakes every process waiting on the word, in this process or another mapping it.
void WakeWordWaiters(const uint32_t* word);

} // namespace platform
