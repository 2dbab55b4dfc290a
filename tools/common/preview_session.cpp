// SPDX-License-Identifier: MIT
// The preview block and the child program behind taruk-preview. Waits poll the state
// word (woken by the program's futex wake) and the child's status together, so the
// tool notices a program that dies, hangs or is interrupted within a millisecond.
#include "common/preview_session.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "engine/fixed.h"
#include "preview/preview_block.h"

namespace {

// Between looks at the child while a wait for the state word goes on.
constexpr uint32_t kPollMs = 1;
// How many names to try before giving up; each try is a new name.
constexpr int kNameAttempts = 64;

using Clock = std::chrono::steady_clock;

bool PastDeadline(Clock::time_point deadline) {
    return Clock::now() >= deadline;
}

} // namespace

PreviewSession::~PreviewSession() {
    if (!child_.ended) Kill();
    platform::SharedMemoryClose(memory_);
    RemoveName();
}

bool PreviewSession::Create(std::string& error, BlockMaker make) {
    uint64_t salt = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = "/";
        name += kPreviewBlockPrefix;
        name += std::to_string(CurrentProcessId()) + "-" +
                std::to_string((salt + static_cast<uint64_t>(attempt)) % 1000000u);
        if (make(name.c_str(), kPreviewBlockBytes, memory_)) {
            name_ = name;
            nameRemoved_ = false;
            uint8_t* b = memory_.base;
            std::memcpy(b + kPreviewMagicOffset, kPreviewMagic, sizeof kPreviewMagic);
            fx::StoreU32(b + kPreviewVersionOffset, kPreviewVersion);
            fx::StoreU32(b + kPreviewEditorPidOffset, CurrentProcessId());
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = std::string("cannot create a shared-memory block: ") + std::strerror(errno);
    return false;
}

bool PreviewSession::Start(const std::string& program, std::string& error) {
    return StartChild(program, "--preview:" + name_, child_, error);
}

void PreviewSession::Post(bool wake) {
    uint32_t seen = PreviewLoadState(memory_.base);
    while (seen != kPreviewQuit &&
           !PreviewCompareExchangeState(memory_.base, seen, kPreviewRequest)) {
    }
    if (seen == kPreviewQuit) return; // the link is ending: no request is posted
    posted_ = true;
    if (wake) platform::WakeWordWaiters(PreviewStateWord(memory_.base));
}

WaitOutcome PreviewSession::WaitForFrame(uint32_t timeoutMs) {
    if (!posted_) return WaitOutcome::Idle;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t* word = PreviewStateWord(memory_.base);
    for (;;) {
        uint32_t state = PreviewLoadState(memory_.base);
        if (state == kPreviewFrameReady) {
            posted_ = false;
            return WaitOutcome::Done;
        }
        if (Interrupted()) return WaitOutcome::Interrupted;
        if (CollectChild(child_, false)) return WaitOutcome::Ended;
        if (PastDeadline(deadline)) return WaitOutcome::TimedOut;
        platform::WaitForWordChange(word, state, kPollMs);
    }
}

WaitOutcome PreviewSession::Quit(uint32_t timeoutMs) {
    posted_ = false;
    PreviewExchangeState(memory_.base, kPreviewQuit);
    platform::WakeWordWaiters(PreviewStateWord(memory_.base));
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (CollectChild(child_, false)) return WaitOutcome::Done;
        if (Interrupted()) return WaitOutcome::Interrupted;
        if (PastDeadline(deadline)) return WaitOutcome::TimedOut;
        SleepMilliseconds(kPollMs);
    }
}

void PreviewSession::Kill() {
    KillChild(child_);
}

void PreviewSession::RemoveName() {
    if (nameRemoved_) return;
    platform::SharedMemoryRemove(name_.c_str());
    nameRemoved_ = true;
}

std::string PreviewSession::EndDescription() const {
    return child_.ended ? child_.description : "ended";
}

int PreviewSession::exitCode() const {
    return child_.ended ? child_.exitCode : -1;
}
