// SPDX-License-Identifier: MIT
// Renders one of the benchmark views a fixed number of times with the program's
// renderer or the reference renderer, with callgrind collecting only around the
// frames, so that callgrind's total divided by the frame count is the instructions
// per frame. scripts/bench-renderer.sh runs it; outside valgrind it just renders.
//
//     taruk-render-count start|room|wall|crowded|close|mid fast|reference FRAMES
//     taruk-render-count start|room|wall|crowded|close|mid time ROUNDS
//
// The time form measures both renderers in the same run: each round renders a block
// of frames with one, then a block with the other. It prints the fastest block of
// each (microseconds per frame) and the median over the rounds of the two blocks'
// ratio. On a shared machine the two blocks of a round see the same clock speed and
// the same neighbours, so their ratio holds where the times themselves swing.
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reference/reference_renderer.h"
#include "render/render.h"
#include "render_views.h"

namespace {

bool ParseView(const char* name, views::View& view) {
    struct Name {
        const char* text;
        views::View view;
    };
    static const Name kNames[] = {
        {"start", views::View::StartPose},    {"room", views::View::OpenRoom},
        {"wall", views::View::FacingWall},    {"crowded", views::View::Crowded},
        {"close", views::View::CloseOblique}, {"mid", views::View::MidOblique}};
    for (const Name& n : kNames) {
        if (std::strcmp(name, n.text) == 0) {
            view = n.view;
            return true;
        }
    }
    return false;
}

using RenderFn = void (*)(Engine&);

// Nanoseconds per frame of one block of frames.
double TimeBlock(Engine& e, RenderFn render, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) render(e);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / frames;
}

int TimeBoth(views::View view, long rounds) {
    constexpr int kBlockFrames = 100;
    auto fastEngine = views::MakeViewEngine(view);
    auto referenceEngine = views::MakeViewEngine(view);
    RenderView(*fastEngine);
    reference::RenderView(*referenceEngine);
    double fast = 1e300;
    double ref = 1e300;
    std::vector<double> ratios;
    for (long r = 0; r < rounds; ++r) {
        const double f = TimeBlock(*fastEngine, RenderView, kBlockFrames);
        const double g = TimeBlock(*referenceEngine, reference::RenderView, kBlockFrames);
        fast = std::min(fast, f);
        ref = std::min(ref, g);
        ratios.push_back(f / g);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    const double median = ratios[ratios.size() / 2];
    if (std::memcmp(fastEngine->frame.pixels, referenceEngine->frame.pixels,
                    sizeof fastEngine->frame.pixels) != 0) {
        std::fputs("taruk-render-count: the two renderers drew different frames\n", stderr);
        return 1;
    }
    std::printf("%.2f %.2f %.3f\n", fast / 1000.0, ref / 1000.0, median);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    views::View view{};
    const bool reference = argc == 4 && std::strcmp(argv[2], "reference") == 0;
    const bool fast = argc == 4 && std::strcmp(argv[2], "fast") == 0;
    const bool time = argc == 4 && std::strcmp(argv[2], "time") == 0;
    const long frames = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    if (argc != 4 || !ParseView(argv[1], view) || (!reference && !fast && !time) || frames <= 0) {
        std::fputs(
            "usage: taruk-render-count start|room|wall|crowded|close|mid fast|reference FRAMES\n"
            "       taruk-render-count start|room|wall|crowded|close|mid time ROUNDS\n",
            stderr);
        return 2;
    }
    if (time) return TimeBoth(view, frames);
    auto e = views::MakeViewEngine(view);
    // One frame first, so the counted frames all find the caches and tables warm.
    if (reference)
        reference::RenderView(*e);
    else
        RenderView(*e);
    CALLGRIND_TOGGLE_COLLECT;
    for (long i = 0; i < frames; ++i) {
        if (reference)
            reference::RenderView(*e);
        else
            RenderView(*e);
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%08x\n", e->frame.pixels[kScreenPixels / 2]);
    return 0;
}
