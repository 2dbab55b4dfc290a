// Renders one of the benchmark views a fixed number of times with the program's
// renderer or the reference renderer, with callgrind collecting only around the
// frames, so that callgrind's total divided by the frame count is the instructions
// per frame. scripts/bench-renderer.sh runs it; outside valgrind it just renders.
//
//     taruk-render-count start|room|wall|crowded fast|reference FRAMES
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reference/reference_renderer.h"
#include "render/wall_caster.h"
#include "render_views.h"

namespace {

bool ParseView(const char* name, views::View& view) {
    struct Name {
        const char* text;
        views::View view;
    };
    static const Name kNames[] = {{"start", views::View::StartPose},
                                  {"room", views::View::OpenRoom},
                                  {"wall", views::View::FacingWall},
                                  {"crowded", views::View::Crowded}};
    for (const Name& n : kNames) {
        if (std::strcmp(name, n.text) == 0) {
            view = n.view;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    views::View view{};
    const bool reference = argc == 4 && std::strcmp(argv[2], "reference") == 0;
    const bool fast = argc == 4 && std::strcmp(argv[2], "fast") == 0;
    const long frames = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    if (argc != 4 || !ParseView(argv[1], view) || (!reference && !fast) || frames <= 0) {
        std::fputs("usage: taruk-render-count start|room|wall|crowded fast|reference FRAMES\n",
                   stderr);
        return 2;
    }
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
