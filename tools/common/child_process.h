// SPDX-License-Identifier: MIT
// The program started as a child of the tool and watched until it ends, and the other
// few things the tool asks of the operating system: its own process id, a short sleep,
// where the program lies, and Ctrl-C. child_process_posix.cpp and
// child_process_win32.cpp hold the two forms.
#pragma once

#include <cstdint>
#include <string>

struct ChildProcess {
#ifdef _WIN32
    void* process = nullptr; // the process HANDLE
#else
    int pid = -1;
#endif
    bool ended = false;
    int exitCode = -1;       // once ended; -1 when a signal ended it
    std::string description; // once ended: "exited with code 2", "was killed by signal 9"
};

// Starts `program argument` (the program's path quoted where the platform needs it), in
// `workingDir` when one is given, else in the tool's own working directory.
bool StartChild(const std::string& program, const std::string& argument, ChildProcess& child,
                std::string& error, const std::string& workingDir = std::string());
// True once the child has ended, waiting for that when `block` is set.
bool CollectChild(ChildProcess& child, bool block);
// Ends the child at once and collects it.
void KillChild(ChildProcess& child);

uint32_t CurrentProcessId();
void SleepMilliseconds(uint32_t ms);
// The viewer built into the same directory as this tool, or installed as a game in
// ../games/ beside it.
std::string ProgramBesideTool();

// Ctrl-C (and, on POSIX, SIGTERM and SIGHUP) sets a flag that every wait of the session
// looks at, so the tool can stop the program and remove the block before it ends.
void InstallInterruptHandlers();
bool Interrupted();
