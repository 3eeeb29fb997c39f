/*
 * Runs each job in a child process of its own and talks to it in length-prefixed frames over a
 * socket pair. On the server's side, Runner threads take jobs from a queue guarded by one mutex
 * and pass them to run_job, which spawns the helper, limits it, sends the request, gathers the
 * reply and reaps the process. On the helper's side, serve_one_job reads the request, calls the
 * handler named by its first frame and writes a status frame and a payload frame. Failures in the
 * helper come back as an Outcome with a reason rather than as exceptions.
 */
#include "core/sandbox.hpp"

#include "core/log.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::sandbox {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space, so an address-space limit would
// stop the helper before it starts; its allocator is capped instead.
constexpr bool limit_address_space = false;
#else
constexpr bool limit_address_space = true;
#endif

// Caps both the length a frame may declare and everything read_to_end collects, so a request made
// of many small frames is still refused once their sum passes 256 MiB.
constexpr std::uint32_t frame_limit = 256 * 1024 * 1024;
constexpr int worker_niceness = 15;

// Sole owner of one descriptor. It cannot be copied, since two owners would close the same number
// twice, and -1 stands for holding nothing.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // Forgetting the number makes a second reset, such as the destructor's, do nothing; by
        // then another thread may have been given the same number.
        fd_ = -1;
    }

  private:
    int fd_;
};

std::string frame(std::string_view bytes) {
    std::string out(4, '\0');
    auto size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) {
        // Shifting gives little-endian order on any host: a length of 300 (0x12c) becomes the
        // bytes 2c 01 00 00.
        out[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    out.append(bytes);
    return out;
}

// Splits `bytes` into frames; nullopt when they do not end on a frame boundary.
std::optional<std::vector<std::string>> frames(std::string_view bytes) {
    std::vector<std::string> out;
    while (!bytes.empty()) {
        if (bytes.size() < 4) {
            return std::nullopt;
        }
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            // The step through unsigned char matters where char is signed: a byte of 0xff would
            // otherwise widen to -1 and set every higher bit of the length.
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        }
        // The subtraction cannot wrap, as at least 4 bytes are known to be there. With 10 bytes
        // left and a declared length of 7, 6 < 7 and the input is refused.
        if (size > frame_limit || bytes.size() - 4 < size) {
            return std::nullopt;
        }
        out.emplace_back(bytes.substr(4, size));
        bytes.remove_prefix(4 + size);
    }
    // Empty input yields an empty list, not nullopt, so callers must also check how many frames
    // they got.
    return out;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Blocks until the other side ends its sending, which is the only sign that the request is
// complete. A read error or too much data gives nullopt, and what was read is dropped.
std::optional<std::string> read_to_end(int fd) {
    std::string out;
    char chunk[65536];
    for (;;) {
        auto n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return out;
        }
        out.append(chunk, static_cast<std::size_t>(n));
        if (out.size() > frame_limit) {
            return std::nullopt;
        }
    }
}

std::string answer(std::string_view status, std::string_view payload) {
    return frame(status) + frame(payload);
}

// Copies this process's environment for the helper, but holds back ASAN_OPTIONS so that the
// inherited value and the added caps go out as one variable. With the default 1 GiB limit, both
// caps become 1024 megabytes.
std::vector<std::string> helper_environment(const Limits& limits) {
    std::vector<std::string> out;
    std::string sanitizer_options;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (text.starts_with("ASAN_OPTIONS=")) {
            sanitizer_options = std::string(text.substr(13));
        } else {
            out.emplace_back(text);
        }
    }
    if (!limit_address_space) {
        auto megabytes = std::to_string(limits.memory / (1024 * 1024));
        sanitizer_options += (sanitizer_options.empty() ? "" : ":") +
                             std::string("allocator_may_return_null=1:detect_leaks=0:") +
                             "max_allocation_size_mb=" + megabytes +
                             ":hard_rss_limit_mb=" + megabytes;
    }
    if (!sanitizer_options.empty()) {
        out.push_back("ASAN_OPTIONS=" + sanitizer_options);
    }
    return out;
}

// The pointers borrow from `texts`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

// Starts the helper with `child` as its standard input and output and no other descriptor.
pid_t spawn(const std::vector<std::string>& command, int child, const Limits& limits) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not inherit close-on-exec, so 0 and 1 survive the exec
    // although the socket pair was opened with SOCK_CLOEXEC. Descriptor 2 is left alone, so the
    // helper shares the server's standard error.
    posix_spawn_file_actions_adddup2(&actions, child, 0);
    posix_spawn_file_actions_adddup2(&actions, child, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    // Blocked and ignored signals carry over an exec. Resetting both means that SIGXCPU, for one,
    // has its default, fatal effect in the helper whatever the spawning thread had set up.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv wants mutable characters, so the pointers are taken from a copy and not from the
    // caller's const strings.
    auto arguments = command;
    auto argv = pointers(arguments);
    auto environment = helper_environment(limits);
    auto envp = pointers(environment);
    pid_t pid = -1;
    // Returns an error number instead of setting errno. The program is taken as a path without a
    // search through PATH, so `command` must start with one.
    int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

// The limits take hold before the helper can read a byte of its job: it is still waiting for
// the job when they are set.
void apply_limits(pid_t pid, const Limits& limits) {
    auto cpu = static_cast<rlim_t>(limits.cpu.count());
    // Passing the soft limit raises SIGXCPU, and the hard limit one second later brings SIGKILL:
    // the default of 20 gives 20 and 21.
    rlimit time{cpu, cpu + 1};
    ::prlimit(pid, RLIMIT_CPU, &time, nullptr);
    rlimit no_core{0, 0};
    ::prlimit(pid, RLIMIT_CORE, &no_core, nullptr);
    if (limit_address_space) {
        rlimit memory{limits.memory, limits.memory};
        ::prlimit(pid, RLIMIT_AS, &memory, nullptr);
    }
    // Workers draw and read for seconds; requests need the CPU for milliseconds. At a lower
    // priority a worker still gets every idle cycle but never holds up a request's threads.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), worker_niceness);
}

// Talks to one helper within the job's deadline.
class Conversation {
  public:
    // The deadline is a point in time, not a duration, so sending and receiving draw on the same
    // allowance.
    Conversation(int fd, std::chrono::steady_clock::time_point deadline, std::stop_token stop)
        : fd_(fd), deadline_(deadline), stop_(std::move(stop)) {}

    // False when the deadline passed (or a stop came) first.
    bool wait(short events) {
        for (;;) {
            if (stop_.stop_requested()) {
                return false;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd entry{fd_, events, 0};
            // Sleeps at most 100 ms at a time, because poll cannot be woken by the stop token; a
            // stop is therefore noticed within about that long.
            int ready = ::poll(&entry, 1, static_cast<int>(std::min<long>(left.count(), 100)));
            // A hang-up or socket error also counts as ready; the send or recv that follows
            // reports it.
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    // `late` also covers a stop request and a failed poll; `broken` means a socket error or a
    // reply over the limit.
    enum class Result { done, late, broken };

    // Ends by shutting down the sending direction, without which the helper's read_to_end would
    // never return. The other direction stays open for the reply.
    Result send(std::string_view bytes) {
        while (!bytes.empty()) {
            if (!wait(POLLOUT)) {
                return Result::late;
            }
            // MSG_NOSIGNAL turns writing to a dead helper into an error instead of a SIGPIPE for
            // the server, and MSG_DONTWAIT keeps a large send from blocking past the deadline.
            auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (n <= 0) {
                return Result::broken;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        ::shutdown(fd_, SHUT_WR);
        return Result::done;
    }

    // Done means that the helper closed its end, normally by exiting. One that answers but then
    // lingers still ends as late.
    Result receive(std::string& out, std::size_t limit) {
        char chunk[65536];
        for (;;) {
            if (!wait(POLLIN)) {
                return Result::late;
            }
            auto n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (n < 0) {
                return Result::broken;
            }
            if (n == 0) {
                return Result::done;
            }
            out.append(chunk, static_cast<std::size_t>(n));
            if (out.size() > limit) {
                return Result::broken;
            }
        }
    }

  private:
    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    std::stop_token stop_;
};

Outcome failure(std::string_view why) {
    return {false, {}, std::string(why)};
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return "status " + std::to_string(status);
}

} // namespace

// Exits with 0 after a delivered result, 2 for a job that is unreadable or unknown, and 1 when the
// handler failed or the result could not be written.
int serve_one_job(const JobHandlers& handlers, int in, int out) {
    auto received = read_to_end(in);
    auto parts = received ? frames(*received) : std::nullopt;
    if (!parts || parts->size() < 2) {
        write_all(out, answer("error", "the job could not be read"));
        return 2;
    }
    auto handler = handlers.find((*parts)[0]);
    if (handler == handlers.end()) {
        write_all(out, answer("error", "unknown job: " + (*parts)[0]));
        return 2;
    }
    // The kind and the input take the first two frames, so the arguments start at index 2 and may
    // be empty.
    std::vector<std::string> arguments(parts->begin() + 2, parts->end());
    // JobError and bad_alloc derive from std::exception, so their clauses must come first. Only a
    // JobError's own text is passed on; other exceptions get a fixed message, since the user may
    // see it.
    try {
        auto output = handler->second(arguments, (*parts)[1]);
        return write_all(out, answer("ok", output)) ? 0 : 1;
    } catch (const JobError& e) {
        write_all(out, answer("error", e.what()));
    } catch (const std::bad_alloc&) {
        write_all(out, answer("error", "it needed too much memory"));
    } catch (const std::exception&) {
        write_all(out, answer("error", crashed));
    }
    return 1;
}

Outcome run_job(const std::vector<std::string>& command, const Job& job, std::stop_token stop) {
    int pair[2];
    // Close-on-exec keeps these ends out of helpers that other threads start at the same moment; a
    // stray copy would hold the socket open and hide its end of file.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return failure(unavailable);
    }
    Descriptor ours(pair[0]);
    Descriptor theirs(pair[1]);
    auto deadline = std::chrono::steady_clock::now() + job.limits.wall;
    pid_t pid = spawn(command, theirs.get(), job.limits);
    // While the server holds a copy of the helper's end, the helper's exit brings no end of file,
    // and each job would run until its deadline.
    theirs.reset();
    if (pid < 0) {
        log::error("cannot start the helper for " + job.kind);
        return failure(unavailable);
    }
    apply_limits(pid, job.limits);

    std::string request = frame(job.kind) + frame(job.input);
    for (const auto& argument : job.arguments) {
        request += frame(argument);
    }
    Conversation conversation(ours.get(), deadline, stop);
    // The reply may exceed the output limit by 64 bytes to leave room for framing: an "ok" answer
    // needs 4 + 2 + 4 = 10 bytes beyond its payload.
    std::string reply;
    auto sent = conversation.send(request);
    // A helper that stopped reading may still have answered (an unknown job, say).
    auto received = sent == Conversation::Result::late
                        ? sent
                        : conversation.receive(reply, job.limits.output + 64);
    bool killed = received != Conversation::Result::done;
    if (killed) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    // Must follow the kill, or a hanging helper would block it. Reaping happens on every path
    // after a successful spawn, so no zombie is left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the reply is looked at, so even a complete answer is dropped once a stop was
    // requested.
    if (stop.stop_requested()) {
        return failure("the server is stopping");
    }
    auto answer = frames(reply);
    if (!killed && answer && answer->size() == 2) {
        if ((*answer)[0] == "ok") {
            return {true, std::move((*answer)[1]), {}};
        }
        return failure((*answer)[1]);
    }
    // A helper killed by its CPU limit closes the socket as it dies, so receive reports done and
    // only the signal in the exit status tells why.
    if (received == Conversation::Result::late ||
        (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
        log::error("the helper for " + job.kind + " ran out of time");
        return failure(too_slow);
    }
    log::error("the helper for " + job.kind + " ended without an answer (" + describe(status) +
               ")");
    return failure(crashed);
}

Runner::Runner(Options options) : options_(std::move(options)) {
    // At least one thread starts even for zero or negative slots, since otherwise accepted jobs
    // would wait for ever.
    for (int i = 0; i < std::max(1, options_.slots); ++i) {
        threads_.emplace_back([this](std::stop_token stop) { serve(stop); });
    }
}

Runner::~Runner() {
    std::deque<std::pair<Job, Done>> abandoned;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Taking the queue under the lock leaves nothing for the threads to pick up, and lets the
        // callbacks below run without the mutex held.
        abandoned.swap(queue_);
    }
    // Stops are requested from all threads before any is joined, so the running helpers die side
    // by side and not one after another.
    for (auto& thread : threads_) {
        thread.request_stop();
    }
    changed_.notify_all();
    threads_.clear();
    for (auto& [job, done] : abandoned) {
        done(failure("the server is stopping"));
    }
}

void Runner::submit(Job job, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && queue_.size() < options_.queue_limit) {
            queue_.emplace_back(std::move(job), std::move(done));
            changed_.notify_one();
            return;
        }
    }
    done(failure(stopping_ ? "the server is stopping" : busy));
}

// Blocks the caller until the job is finished. Calling it from a `done` callback of a runner with
// one slot would deadlock, as that slot's thread would be waiting for itself.
Outcome Runner::run(Job job) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    submit(std::move(job), [&promise](Outcome outcome) { promise.set_value(std::move(outcome)); });
    return future.get();
}

void Runner::serve(std::stop_token stop) {
    for (;;) {
        std::pair<Job, Done> next;
        {
            std::unique_lock lock(mutex_);
            // Returns false only when a stop was requested and the queue is empty; the destructor
            // empties the queue first, so a stop ends the loop.
            if (!changed_.wait(lock, stop, [&] { return !queue_.empty(); })) {
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        auto outcome = run_job(options_.command, next.first, stop);
        // An exception leaving a thread's function would terminate the whole process, so one
        // thrown by a callback is logged and the loop goes on.
        try {
            next.second(std::move(outcome));
        } catch (const std::exception& e) {
            log::error("finishing a " + next.first.kind + " job failed: " + e.what());
        }
    }
}

} // namespace ostrel::sandbox
