// SPDX-License-Identifier: MIT
// The editor's live 3D view: one preview link to a `taruk --preview:NAME` child. A
// request is posted whenever what it would show changes; the answer is picked up
// without blocking, and a newer request waits until the program is free again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/level_document.h"

class PreviewSession;

struct LiveRequest {
    int32_t x = 0, y = 0, angle = 0;
    uint32_t ceiling = 0, floor = 0;
    uint8_t tiles[kTileCount] = {};
    std::vector<SpriteRecord> sprites;
    bool overlay = false;
    std::string caption; // font code page bytes
    uint32_t fade = 0;
    uint64_t tag = 0; // the caller's own mark (the document revision), not sent
};

class LiveView {
public:
    explicit LiveView(std::string program);
    ~LiveView(); // asks the program to quit, then kills it if it lingers; removes the block

    // Creates a fresh block and starts the program; the current request goes with it.
    void Start();
    // Sets what the view should show; posted at once when the program is free.
    void Request(const LiveRequest& request);
    // Replaces all 16 texture slots; an empty vector restarts the program, which then
    // draws with its generated pictures again.
    void SetTextures(const std::vector<uint32_t>& slots);
    // Picks up an answer, waiting up to waitMs for one on its way. True when a new
    // frame has arrived.
    bool Poll(uint32_t waitMs = 0);

    enum class Status { Starting, Running, Ended, Unresponsive, Failed };
    Status status() const { return status_; }
    const std::string& statusText() const { return statusText_; }
    bool waiting() const { return pending_; }
    // The last frame, 320 x 240 pixels 0x00RRGGBB.
    const std::vector<uint32_t>& frame() const { return frame_; }
    uint64_t frames() const { return frameCount_; }
    // The tag of the request the last frame answers.
    uint64_t frameTag() const { return frameTag_; }
    bool childRunning() const;
    const std::string& program() const { return program_; }

private:
    void Post();
    void Stop();

    std::string program_;
    std::unique_ptr<PreviewSession> session_;
    LiveRequest request_;
    bool requestDirty_ = true;
    std::vector<uint32_t> textures_;
    uint32_t textureRevision_ = 0xFFFFFFFFu; // the program's own textures
    bool texturesDirty_ = false;
    bool pending_ = false;
    bool attached_ = false;
    std::chrono::steady_clock::time_point postedAt_;
    Status status_ = Status::Starting;
    std::string statusText_;
    std::vector<uint32_t> frame_;
    uint64_t frameCount_ = 0;
    uint64_t postedTag_ = 0, frameTag_ = 0;
};
