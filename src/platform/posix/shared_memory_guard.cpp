// SPDX-License-Identifier: MIT
// A shrunk shared-memory object must not end the program: pages past its new end raise
// SIGBUS when touched. While a guarded body runs, a SIGBUS at an address inside the
// guarded mapping jumps back out of the body, which then counts as failed; any other
// SIGBUS goes to whatever handled it before.
#include <setjmp.h>
#include <signal.h>

#include <cstdint>

#include "platform/platform.h"

namespace {

sigjmp_buf gEscape;
volatile sig_atomic_t gGuarding = 0;
const uint8_t* volatile gGuardedBase = nullptr;
volatile size_t gGuardedBytes = 0;
struct sigaction gPrevious {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto* address = static_cast<const uint8_t*>(info->si_addr);
    if (gGuarding != 0 && address >= gGuardedBase && address < gGuardedBase + gGuardedBytes) {
        gGuarding = 0;
        siglongjmp(gEscape, 1);
    }
    // Not a fault of the guarded block: the previous handler takes it, or, with none,
    // the default action once the faulting access runs again.
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    sigaction(SIGBUS, &gPrevious, nullptr);
}

} // namespace

namespace platform {

bool SharedMemoryGuarded(const SharedMemory& memory, void (*body)(void*), void* context) {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &gPrevious) != 0) return false;
    gGuardedBase = memory.base;
    gGuardedBytes = memory.bytes;
    bool completed = false;
    // savemask 1: the jump out of the handler unblocks SIGBUS again.
    if (sigsetjmp(gEscape, 1) == 0) {
        gGuarding = 1;
        body(context);
        gGuarding = 0;
        completed = true;
    }
    sigaction(SIGBUS, &gPrevious, nullptr);
    return completed;
}

} // namespace platform
