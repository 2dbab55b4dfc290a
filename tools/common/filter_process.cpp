// SPDX-License-Identifier: MIT
// The filter on POSIX: posix_spawnp with two pipes, fed and drained by one poll loop so
// that neither side waits on a full pipe. The Windows build has no runner yet and says so.
#include "common/filter_process.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ; // NOLINT(readability-identifier-naming): the C library's name

namespace {

constexpr size_t kChunkBytes = 65536;

struct Pipes {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    ~Pipes() {
        for (int fd : {in[0], in[1], out[0], out[1]}) {
            if (fd >= 0) close(fd);
        }
    }
};

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Sends what `to` takes now of the rest of `input`; closes it when all is sent, or when
// the program stopped reading (its exit status then tells why).
void SendSome(int& to, const std::string& input, size_t& sent) {
    const ssize_t n = write(to, input.data() + sent, input.size() - sent);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        CloseFd(to);
        return;
    }
    if (n > 0) sent += static_cast<size_t>(n);
    if (sent == input.size()) CloseFd(to);
}

// Appends what `from` has; closes it at its end.
bool ReceiveSome(int& from, std::string& output, std::string& error) {
    char buffer[kChunkBytes];
    const ssize_t n = read(from, buffer, sizeof(buffer));
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        error = std::strerror(errno);
        return false;
    }
    if (n == 0) CloseFd(from);
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
    return true;
}

// Writes `input` to `to` and reads `from` until it ends; both closed at the end.
bool Exchange(int& to, int& from, const std::string& input, std::string& output,
              std::string& error) {
    size_t sent = 0;
    if (input.empty()) CloseFd(to);
    while (from >= 0) {
        pollfd fds[2] = {{from, POLLIN, 0}, {to, POLLOUT, 0}};
        const nfds_t count = to >= 0 ? 2 : 1;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (count == 2 && fds[1].revents != 0) SendSome(to, input, sent);
        if (fds[0].revents != 0 && !ReceiveSome(from, output, error)) return false;
    }
    CloseFd(to);
    return true;
}

std::string ExitText(int status) {
    if (WIFEXITED(status)) return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("was ended by signal ") + strsignal(WTERMSIG(status));
    return "ended abnormally";
}

} // namespace

FilterResult RunFilter(const std::vector<std::string>& args, const std::string& input,
                       std::string& output, std::string& error) {
    output.clear();
    Pipes p;
    if (pipe2(p.in, O_CLOEXEC) != 0 || pipe2(p.out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return FilterResult::Failed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p.in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, p.out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = std::strerror(spawned);
        return spawned == ENOENT ? FilterResult::NotFound : FilterResult::Failed;
    }
    CloseFd(p.in[0]);
    CloseFd(p.out[1]);
    fcntl(p.in[1], F_SETFL, O_NONBLOCK);
    // A program that stops reading early must not end this one with SIGPIPE.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const bool exchanged = Exchange(p.in[1], p.out[0], input, output, error);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!exchanged) return FilterResult::Failed;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ExitText(status);
        return FilterResult::Failed;
    }
    return FilterResult::Ok;
}

#else

FilterResult RunFilter(const std::vector<std::string>&, const std::string&, std::string&,
                       std::string& error) {
    error = "is not run by the Windows build; write the graph as DOT (-o FILE.dot) and run "
            "Graphviz's dot -Tsvg on it";
    return FilterResult::Failed;
}

#endif
