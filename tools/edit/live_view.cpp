// SPDX-License-Identifier: MIT
// The live view's side of the preview link, on the session taruk-preview uses. Every
// request is complete in itself (camera, colours, tiles, sprites, caption, fade); the
// textures go only when they changed, with a new revision.
#include "live_view.h"

#include <algorithm>
#include <cstring>

#include "common/preview_session.h"
#include "engine/fixed.h"
#include "platform/edit_platform.h"
#include "preview/preview_block.h"
#include "render/frame.h"

namespace {

// A program that takes longer than this for one frame counts as hung; a frame takes
// well under a millisecond.
constexpr auto kAnswerLimit = std::chrono::seconds(3);
constexpr uint32_t kQuitWaitMs = 500;
constexpr uint32_t kGeneratedRevision = 0xFFFFFFFFu; // the revision the program starts with

void Put(uint8_t* block, size_t offset, uint32_t v) {
    fx::StoreU32(block + offset, v);
}

} // namespace

LiveView::LiveView(std::string program) : program_(std::move(program)), frame_(kScreenPixels, 0) {}

LiveView::~LiveView() {
    Stop();
}

void LiveView::Stop() {
    if (!session_) return;
    if (!session_->ended()) {
        if (session_->Quit(kQuitWaitMs) != WaitOutcome::Done) session_->Kill();
    }
    session_.reset(); // unmaps and removes the name if it is still there
}

bool LiveView::childRunning() const {
    return session_ && !session_->ended();
}

void LiveView::Start() {
    Stop();
    session_ = std::make_unique<PreviewSession>();
    attached_ = false;
    pending_ = false;
    textureRevision_ = kGeneratedRevision; // a new program has only its own pictures
    texturesDirty_ = !textures_.empty();
    std::string error;
    if (!session_->Create(error, CreatePreviewBlock)) {
        status_ = Status::Failed;
        statusText_ = error;
        session_.reset();
        return;
    }
    Post(); // the first request is in place before the program starts
    if (!session_->Start(program_, error)) {
        status_ = Status::Failed;
        statusText_ = error;
        session_.reset();
        pending_ = false;
        return;
    }
    status_ = Status::Starting;
    statusText_ = "starting " + program_;
}

void LiveView::Request(const LiveRequest& request) {
    request_ = request;
    requestDirty_ = true;
    if (!pending_ && session_ && status_ != Status::Ended && status_ != Status::Unresponsive) {
        Post();
    }
}

void LiveView::SetTextures(const std::vector<uint32_t>& slots) {
    textures_ = slots;
    if (textures_.empty()) {
        // The program has its generated pictures only from its start.
        Start();
        return;
    }
    texturesDirty_ = true;
    requestDirty_ = true;
    if (!pending_ && session_ && status_ != Status::Ended && status_ != Status::Unresponsive) {
        Post();
    }
}

void LiveView::Post() {
    uint8_t* b = session_->block();
    const LiveRequest& r = request_;
    Put(b, kPreviewCameraXOffset, static_cast<uint32_t>(std::clamp(r.x, 0, 2047)));
    Put(b, kPreviewCameraYOffset, static_cast<uint32_t>(std::clamp(r.y, 0, 2047)));
    Put(b, kPreviewCameraAngleOffset, static_cast<uint32_t>(r.angle));
    Put(b, kPreviewCeilingOffset, r.ceiling & 0xFFFFFF);
    Put(b, kPreviewFloorOffset, r.floor & 0xFFFFFF);
    // Only what the program accepts is sent: a level with a bad sprite still shows the rest.
    uint8_t* sprites = b + kPreviewSpritesOffset;
    std::memset(sprites, 0, kPreviewSpritesBytes);
    uint32_t count = 0;
    for (const SpriteRecord& s : r.sprites) {
        if (count == kMaxSprites) break;
        if (s.x < 0 || s.x > 2047 || s.y < 0 || s.y > 2047 || s.texture > 15 || s.scale < 0 ||
            s.scale > static_cast<int32_t>(kPreviewMaxSpriteScale)) {
            continue;
        }
        std::memcpy(sprites + count * kPreviewSpriteBytes, &s, kPreviewSpriteBytes);
        ++count;
    }
    Put(b, kPreviewSpriteCountOffset, count);
    Put(b, kPreviewOverlayOffset, r.overlay ? 1 : 0);
    Put(b, kPreviewFadeOffset, std::min<uint32_t>(r.fade, kPreviewMaxFade));
    for (int32_t i = 0; i < kTileCount; ++i) {
        b[kPreviewTilesOffset + i] = r.tiles[i] <= 15 ? r.tiles[i] : 1;
    }
    std::memset(b + kPreviewCaptionOffset, 0, kPreviewCaptionBytes);
    // Cleared above and filled to all but its last byte: the caption ends with a zero.
    std::copy_n(r.caption.data(), std::min(r.caption.size(), kPreviewCaptionBytes - 1),
                b + kPreviewCaptionOffset);
    if (texturesDirty_ && !textures_.empty()) {
        std::memcpy(b + kPreviewTexturesOffset, textures_.data(), kPreviewTexturesBytes);
        // Any value but the one last copied makes the program take them; the initial
        // value stands for its own pictures and is skipped.
        textureRevision_ = textureRevision_ + 1 == kGeneratedRevision ? 0 : textureRevision_ + 1;
    }
    texturesDirty_ = false;
    Put(b, kPreviewTextureRevisionOffset, textureRevision_);
    requestDirty_ = false;
    postedTag_ = r.tag;
    pending_ = true;
    postedAt_ = std::chrono::steady_clock::now();
    session_->Post();
}

bool LiveView::Poll(uint32_t waitMs) {
    if (!session_) return false;
    // An idle block still says "frame ready" from the last answer, so the child is
    // looked at on its own as well.
    const WaitOutcome outcome =
        session_->CheckEnded() ? WaitOutcome::Ended : session_->WaitForFrame(pending_ ? waitMs : 0);
    if (outcome == WaitOutcome::Ended) {
        if (status_ == Status::Ended) return false;
        status_ = Status::Ended;
        statusText_ = "the preview program " + session_->EndDescription();
        pending_ = false;
        session_->RemoveName();
        return false;
    }
    if (!pending_) return false;
    if (outcome == WaitOutcome::Done) {
        std::memcpy(frame_.data(), session_->block() + kPreviewFrameOffset, kPreviewFrameBytes);
        ++frameCount_;
        frameTag_ = postedTag_;
        pending_ = false;
        if (!attached_) {
            // Attached: the name can go, so even a killed editor leaves nothing behind.
            attached_ = true;
            session_->RemoveName();
        }
        status_ = Status::Running;
        statusText_.clear();
        if (requestDirty_) Post();
        return true;
    }
    if (std::chrono::steady_clock::now() - postedAt_ > kAnswerLimit) {
        status_ = Status::Unresponsive;
        statusText_ = "the preview program stopped answering";
        session_->Kill();
        session_->RemoveName();
        pending_ = false;
    }
    return false;
}
