// SPDX-License-Identifier: MIT
// Test helpers for the preview link: an editor-side block in this process, the
// program's side run in a forked child, waits with deadlines, and a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/fixed.h"
#include "engine_fixture.h"
#include "platform/platform.h"
#include "preview/preview.h"
#include "preview/preview_block.h"

namespace preview_test {

using Clock = std::chrono::steady_clock;

inline uint32_t Ms(Clock::duration d) {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// A block created the way an editor creates it, under a name unique to this process.
class EditorBlock {
public:
    explicit EditorBlock(size_t bytes = kPreviewBlockBytes) {
        static int counter = 0;
        name_ = "/taruk-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        created_ = platform::SharedMemoryCreate(name_.c_str(), bytes, memory_);
    }
    ~EditorBlock() {
        platform::SharedMemoryClose(memory_);
        platform::SharedMemoryRemove(name_.c_str());
    }
    EditorBlock(const EditorBlock&) = delete;
    EditorBlock& operator=(const EditorBlock&) = delete;

    bool created() const { return created_; }
    const std::string& name() const { return name_; }
    uint8_t* data() const { return memory_.base; }
    size_t bytes() const { return memory_.bytes; }

    void Put(size_t offset, uint32_t v) { fx::StoreU32(data() + offset, v); }
    uint32_t Get(size_t offset) const { return fx::LoadU32(data() + offset); }

    void WriteHeader(uint32_t editorPid = static_cast<uint32_t>(getpid())) {
        std::memcpy(data(), kPreviewMagic, 4);
        Put(kPreviewVersionOffset, kPreviewVersion);
        Put(kPreviewEditorPidOffset, editorPid);
    }
    void SetState(uint32_t value) {
        PreviewExchangeState(data(), value);
        platform::WakeWordWaiters(PreviewStateWord(data()));
    }
    uint32_t State() const { return PreviewLoadState(data()); }

    // Fills the frame with a pattern the program never draws by chance.
    void MarkFrame() {
        for (size_t i = 0; i < kPreviewFrameBytes; i += 4) {
            Put(kPreviewFrameOffset + i, 0xA5000000u + static_cast<uint32_t>(i));
        }
    }
    bool FrameMarked() const {
        for (size_t i = 0; i < kPreviewFrameBytes; i += 4) {
            if (Get(kPreviewFrameOffset + i) != 0xA5000000u + static_cast<uint32_t>(i))
                return false;
        }
        return true;
    }

private:
    std::string name_;
    platform::SharedMemory memory_;
    bool created_ = false;
};

// A request every check accepts: a walled room with the camera in its middle.
inline void WriteValidRequest(uint8_t* block) {
    auto put = [&](size_t offset, uint32_t v) { fx::StoreU32(block + offset, v); };
    put(kPreviewCameraXOffset, 1024);
    put(kPreviewCameraYOffset, 1024);
    put(kPreviewCameraAngleOffset, 0);
    put(kPreviewCeilingOffset, 0x383838);
    put(kPreviewFloorOffset, 0x222222);
    put(kPreviewSpriteCountOffset, 0);
    put(kPreviewOverlayOffset, 0);
    put(kPreviewFadeOffset, 0);
    put(kPreviewTextureRevisionOffset, 0xFFFFFFFFu);
    for (int row = 0; row < kMapSize; ++row) {
        for (int column = 0; column < kMapSize; ++column) {
            bool edge = row == 0 || column == 0 || row == kMapSize - 1 || column == kMapSize - 1;
            block[kPreviewTilesOffset + row * kMapSize + column] = edge ? 2 : 0;
        }
    }
    std::memset(block + kPreviewCaptionOffset, 0, kPreviewCaptionBytes);
}

// Sprite entry i of a block.
inline void PutSprite(uint8_t* block, int i, uint32_t x, uint32_t y, uint32_t texture,
                      uint32_t scale) {
    uint8_t* s = block + kPreviewSpritesOffset + i * kPreviewSpriteBytes;
    fx::StoreU32(s + kPreviewSpriteXOffset, x);
    fx::StoreU32(s + kPreviewSpriteYOffset, y);
    fx::StoreU32(s + kPreviewSpriteTextureOffset, texture);
    fx::StoreU32(s + kPreviewSpriteScaleOffset, scale);
}

// Waits until the block's state reads `value`.
inline bool WaitForState(const EditorBlock& block, uint32_t value, uint32_t timeoutMs = 5000) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint32_t state = block.State();
        if (state == value) return true;
        if (Clock::now() >= deadline) return false;
        platform::WaitForWordChange(PreviewStateWord(block.data()), state, 1);
    }
}

// A child process: either RunPreview on a fresh engine, or any function.
class Child {
public:
    Child() = default;
    ~Child() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    template <typename Body> void Fork(Body body) {
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) _exit(body());
    }
    void StartPreview(const std::string& argument) {
        Fork([&] {
            auto e = std::make_unique<Engine>();
            std::snprintf(e->commandArgument, sizeof e->commandArgument, "%s", argument.c_str());
            return static_cast<int>(RunPreview(*e));
        });
    }
    void StartPreviewOn(const EditorBlock& block) { StartPreview("--preview:" + block.name()); }

    pid_t pid() const { return pid_; }
    bool Running() {
        if (ended_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return !ended_;
    }
    // Waits for the end; true when the child exited normally within the time.
    bool WaitExit(uint32_t timeoutMs = 5000) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running()) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return WIFEXITED(status_);
    }
    int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string Description() const {
        if (!ended_) return "still running";
        if (WIFEXITED(status_)) return "exit code " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
        return "ended";
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// An engine prepared the way RunPreview prepares its own, for in-process requests.
inline std::unique_ptr<Engine> MakePreviewEngine() {
    return MakeEngine();
}

// A zeroed heap block, aligned for the state word.
inline std::unique_ptr<uint8_t[]> MakeBlock() {
    return std::unique_ptr<uint8_t[]>(new uint8_t[kPreviewBlockBytes]());
}

// A scratch directory removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "taruk-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace preview_test
