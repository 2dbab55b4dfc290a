// The preview block and the child program behind taruk-preview. Waits poll the state
// word (woken by the program's futex wake) and the child's status together, so the
// tool notices a program that dies, hangs or is interrupted within a millisecond.
#include "preview_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/fixed.h"
#include "preview/preview_block.h"

extern char** environ;

namespace {

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

// Between looks at the child while a wait for the state word goes on.
constexpr uint32_t kPollMs = 1;
// How many names to try before giving up; each try is a new name.
constexpr int kNameAttempts = 64;

using Clock = std::chrono::steady_clock;

bool PastDeadline(Clock::time_point deadline) {
    return Clock::now() >= deadline;
}

} // namespace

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

PreviewSession::~PreviewSession() {
    if (child_ > 0 && !ended_) Kill();
    platform::SharedMemoryClose(memory_);
    RemoveName();
}

bool PreviewSession::Create(std::string& error) {
    uint64_t salt = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = "/";
        name += kPreviewBlockPrefix;
        name += std::to_string(getpid()) + "-" +
                std::to_string((salt + static_cast<uint64_t>(attempt)) % 1000000u);
        if (platform::SharedMemoryCreate(name.c_str(), kPreviewBlockBytes, memory_)) {
            name_ = name;
            nameRemoved_ = false;
            uint8_t* b = memory_.base;
            std::memcpy(b + kPreviewMagicOffset, kPreviewMagic, sizeof kPreviewMagic);
            fx::StoreU32(b + kPreviewVersionOffset, kPreviewVersion);
            fx::StoreU32(b + kPreviewEditorPidOffset, static_cast<uint32_t>(getpid()));
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = std::string("cannot create a shared-memory block: ") + std::strerror(errno);
    return false;
}

bool PreviewSession::Start(const std::string& program, std::string& error) {
    std::string argument = "--preview:" + name_;
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
    // The tool ignores SIGPIPE for itself; the program gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    int result = posix_spawn(&child_, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        child_ = -1;
        error = "cannot start " + program + ": " + std::strerror(result);
        return false;
    }
    return true;
}

void PreviewSession::Post(bool wake) {
    PreviewExchangeState(memory_.base, PreviewRequest);
    if (wake) platform::WakeWordWaiters(PreviewStateWord(memory_.base));
}

bool PreviewSession::CollectChild(bool block) {
    if (child_ <= 0 || ended_) return ended_;
    for (;;) {
        pid_t got = waitpid(child_, &status_, block ? 0 : WNOHANG);
        if (got == child_) {
            ended_ = true;
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR) {
            ended_ = true; // not our child any more; nothing left to wait for
            status_ = 0;
            return true;
        }
    }
}

WaitOutcome PreviewSession::WaitForFrame(uint32_t timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t* word = PreviewStateWord(memory_.base);
    for (;;) {
        uint32_t state = PreviewLoadState(memory_.base);
        if (state == PreviewFrameReady) return WaitOutcome::Done;
        if (Interrupted()) return WaitOutcome::Interrupted;
        if (CollectChild(false)) return WaitOutcome::Ended;
        if (PastDeadline(deadline)) return WaitOutcome::TimedOut;
        platform::WaitForWordChange(word, state, kPollMs);
    }
}

WaitOutcome PreviewSession::Quit(uint32_t timeoutMs) {
    PreviewExchangeState(memory_.base, PreviewQuit);
    platform::WakeWordWaiters(PreviewStateWord(memory_.base));
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (CollectChild(false)) return WaitOutcome::Done;
        if (Interrupted()) return WaitOutcome::Interrupted;
        if (PastDeadline(deadline)) return WaitOutcome::TimedOut;
        usleep(kPollMs * 1000);
    }
}

void PreviewSession::Kill() {
    if (child_ <= 0 || ended_) return;
    kill(child_, SIGKILL);
    CollectChild(true);
}

void PreviewSession::RemoveName() {
    if (nameRemoved_) return;
    platform::SharedMemoryRemove(name_.c_str());
    nameRemoved_ = true;
}

std::string PreviewSession::EndDescription() const {
    if (WIFEXITED(status_)) return "exited with code " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) {
        int sig = WTERMSIG(status_);
        const char* what = strsignal(sig);
        return "was killed by signal " + std::to_string(sig) + " (" + (what ? what : "?") + ")";
    }
    return "ended";
}

int PreviewSession::exitCode() const {
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
