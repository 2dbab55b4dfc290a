// SPDX-License-Identifier: MIT
// The editor's side of one preview link: a fresh shared block, the program started as
// a child on it, the request/answer handshake with time-outs, and the clean-up that
// removes the block and stops the child however the run ends.
#pragma once

#include <cstdint>
#include <string>

#include "common/child_process.h"
#include "common/preview_private_block.h"
#include "platform/platform.h"

// The names of this tool's blocks: PREFIX<pid>-<n> (shm_open adds the '/').
constexpr char kPreviewBlockPrefix[] = "taruk-preview-";

enum class WaitOutcome {
    Done,        // WaitForFrame: the answer to the request posted is ready; Quit: the
                 // program has ended
    Idle,        // WaitForFrame with no request posted since the last answer: none to wait for
    Ended,       // the program ended while it should have been answering
    TimedOut,    // the program did not answer in time
    Interrupted, // the user asked the tool to stop
};

class PreviewSession {
public:
    PreviewSession() = default;
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;
    ~PreviewSession(); // stops a child still running, unmaps, removes the name

    // How a block is made: platform::SharedMemoryCreate's contract (false with errno
    // EEXIST when the name is taken, so the next name is tried).
    using BlockMaker = bool (*)(const char* name, size_t bytes, platform::SharedMemory& out);

    // Creates the block under a new name, open to this user alone (CreatePreviewBlock),
    // with magic, version and this process's id in the header; a test may pass another
    // `make`.
    bool Create(std::string& error, BlockMaker make = CreatePreviewBlock);
    // Starts `program --preview:NAME`.
    bool Start(const std::string& program, std::string& error);

    uint8_t* block() const { return memory_.base; }
    const std::string& name() const { return name_; }

    // Sets `state` to a request, waking the program unless `wake` is false (then it
    // notices at its next poll, as it would for an editor that only writes the word).
    // The change is a compare-and-exchange from the state last seen, so a request never
    // takes the place of a Quit.
    void Post(bool wake = true);
    // Waits for the answer to the request posted last. An answered request is waited
    // for once: after that (and before any Post) the outcome is Idle, although the
    // block still says frame-ready.
    WaitOutcome WaitForFrame(uint32_t timeoutMs);

    // Asks the program to quit and waits for it to end.
    WaitOutcome Quit(uint32_t timeoutMs);
    // Kills the program and collects it.
    void Kill();
    // The name can go once the program has attached: both mappings stay valid.
    void RemoveName();

    bool ended() const { return child_.ended; }
    // Looks, without waiting, whether the program has ended since.
    bool CheckEnded() { return CollectChild(child_, false); }
    // Describes how the program ended ("exited with code 2", "was killed by signal 9").
    std::string EndDescription() const;
    // The program's exit code, or -1 when a signal ended it.
    int exitCode() const;

private:
    platform::SharedMemory memory_;
    std::string name_;
    bool nameRemoved_ = true;
    bool posted_ = false; // a request is posted and its answer not yet taken
    ChildProcess child_;
};
