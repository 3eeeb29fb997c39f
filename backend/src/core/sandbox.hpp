// Work on untrusted files runs in short-lived helper processes, one per job, so that a
// reader that crashes, loops or swallows memory takes down only its own job. A helper is
// this program started again with a hidden sub-command; it gets one job over a socket pair
// and answers once. The parent caps its CPU time and address space and kills it when the
// wall clock runs out.
//
// Frames on the socket are a 4-byte little-endian length and that many bytes. The job is
// its kind, its input bytes and its text arguments; the answer is "ok" or "error" and the
// output (or the reason, for people).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::sandbox {

struct Limits {
    std::chrono::seconds cpu{20};
    std::uint64_t memory = 1024ULL * 1024 * 1024; // address space of the helper
    std::chrono::milliseconds wall{30000};
    std::size_t output = 64 * 1024 * 1024; // a longer answer fails the job
};

struct Job {
    std::string kind;
    std::vector<std::string> arguments;
    std::string input;
    Limits limits;
};

struct Outcome {
    bool ok = false;
    std::string output; // when ok
    std::string error;  // when not: why, in words a user can be shown
};

// ----- the helper's side

// Thrown by a job handler for a refusal the user should read ("The image is too large").
struct JobError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using JobHandler =
    std::function<std::string(const std::vector<std::string>& arguments, const std::string& input)>;
using JobHandlers = std::map<std::string, JobHandler, std::less<>>;

// Reads one job from `in`, runs its handler, writes the answer to `out`. Returns the exit
// status for the helper process.
int serve_one_job(const JobHandlers& handlers, int in = 0, int out = 1);

// ----- the server's side

// Runs one job in a fresh helper and waits for it; a stop request kills the helper. Never
// throws for anything the helper does.
Outcome run_job(const std::vector<std::string>& command, const Job& job, std::stop_token stop = {});

// A queue of jobs served by a few threads, each running one helper at a time. The queue is
// bounded: past `queue_limit` waiting jobs, new ones fail at once rather than wait for ever.
class Runner {
  public:
    struct Options {
        std::vector<std::string> command; // the helper's program and arguments
        int slots = 2;
        std::size_t queue_limit = 256;
    };
    using Done = std::function<void(Outcome)>;

    explicit Runner(Options options);
    ~Runner(); // fails the waiting jobs and kills the running helpers
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // `done` is called exactly once, on one of the runner's threads (or at once, when the queue
    // is full or the runner stopping).
    void submit(Job job, Done done);
    Outcome run(Job job); // submit and wait

  private:
    void serve(std::stop_token stop);

    Options options_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::pair<Job, Done>> queue_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

// The messages an outcome carries when the helper itself failed.
inline constexpr std::string_view too_slow = "it took too long to read";
inline constexpr std::string_view crashed = "the reader stopped unexpectedly";
inline constexpr std::string_view unavailable = "the reader could not be started";
inline constexpr std::string_view busy = "the server is busy; try again shortly";

} // namespace ostrel::sandbox
