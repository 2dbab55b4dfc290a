// SPDX-License-Identifier: MIT
// Instructions retired by this thread, from the CPU's own counter where the kernel
// offers one (Linux perf events); elsewhere, and on machines without counters (most
// virtual ones), it reports nothing and the benchmarks give time alone.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class InstructionCounter {
public:
    InstructionCounter() {
#if defined(__linux__)
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if (fd_ >= 0) {
            ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
            ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
        }
#endif
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;
    ~InstructionCounter() {
#if defined(__linux__)
        if (fd_ >= 0) close(fd_);
#endif
    }

    // Adds "instructions" per iteration to the benchmark's counters when the count
    // could be read.
    void Report(benchmark::State& state) {
#if defined(__linux__)
        uint64_t count = 0;
        if (fd_ < 0 || state.iterations() == 0) return;
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return;
        state.counters["instructions"] =
            static_cast<double>(count) / static_cast<double>(state.iterations());
#else
        (void)state;
#endif
    }

private:
    int fd_ = -1;
};
