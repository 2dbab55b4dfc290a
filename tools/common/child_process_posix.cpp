// SPDX-License-Identifier: MIT
// The child program and the tool's signals on POSIX: posix_spawn, waitpid, SIGKILL.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/child_process.h"

extern char** environ;

namespace {

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

void Describe(ChildProcess& child, int status) {
    child.ended = true;
    if (WIFEXITED(status)) {
        child.exitCode = WEXITSTATUS(status);
        child.description = "exited with code " + std::to_string(child.exitCode);
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* what = strsignal(sig);
        child.exitCode = -1;
        child.description =
            "was killed by signal " + std::to_string(sig) + " (" + (what ? what : "?") + ")";
    } else {
        child.exitCode = -1;
        child.description = "ended";
    }
}

} // namespace

bool StartChild(const std::string& program, const std::string& argument, ChildProcess& child,
                std::string& error, const std::string& workingDir) {
    std::string arg = argument;
    char* argv[] = {const_cast<char*>(program.c_str()), arg.data(), nullptr};
    // The tool ignores SIGPIPE for itself; the program gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // The directory is entered in the child, before the program is looked up: the
    // program's path must not be relative then (ProgramBesideTool's is absolute).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int result = 0;
    if (!workingDir.empty())
        result = posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = -1;
    if (result == 0)
        result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = "cannot start " + program + (workingDir.empty() ? "" : " in " + workingDir) + ": " +
                std::strerror(result);
        return false;
    }
    child.pid = pid;
    child.ended = false;
    return true;
}

bool CollectChild(ChildProcess& child, bool block) {
    if (child.pid <= 0 || child.ended) return child.ended;
    for (;;) {
        int status = 0;
        pid_t got = waitpid(child.pid, &status, block ? 0 : WNOHANG);
        if (got == child.pid) {
            Describe(child, status);
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR) {
            Describe(child, 0); // not our child any more; nothing left to wait for
            return true;
        }
    }
}

void KillChild(ChildProcess& child) {
    if (child.pid <= 0 || child.ended) return;
    kill(child.pid, SIGKILL);
    CollectChild(child, true);
}

uint32_t CurrentProcessId() {
    return static_cast<uint32_t>(getpid());
}

void SleepMilliseconds(uint32_t ms) {
    usleep(ms * 1000);
}

std::string ProgramBesideTool() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "taruk";
    self[n] = 0;
    std::string path = self;
    size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // A distribution keeps the viewer, a game, in games/ beside the tools' bin/
    // (/usr/games/taruk for /usr/bin/taruk-preview). The build tree and a plain
    // install keep them side by side.
    std::string beside = dir + "/taruk";
    std::string games = dir + "/../games/taruk";
    if (access(beside.c_str(), X_OK) != 0 && access(games.c_str(), X_OK) == 0) return games;
    return beside;
}

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a sleeping wait returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A closed output pipe must not kill the tool before it has cleaned up.
    signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return g_interrupted != 0;
}
