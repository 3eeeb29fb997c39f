// The helper-process runner against real child processes: what a helper that hangs, spins,
// crashes or babbles does to its job (and only to its job).
#include "core/sandbox.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::sandbox {
namespace {

using namespace std::chrono_literals;

// The default limits are far longer than a quick helper needs, so a case that is about one limit
// lowers just that one.
Job quick_job(std::chrono::milliseconds wall = 10s, std::chrono::seconds cpu = 10s) {
    Job job{"pdf-page-count", {"/nonexistent.pdf"}, "", {}};
    job.limits.wall = wall;
    job.limits.cpu = cpu;
    return job;
}

TEST(Sandbox, AMisbehavingHelperFailsItsJobWithAReason) {
    // Each row singles out one ending. The sleeper uses almost no CPU time, so only the wall clock
    // can stop it; the spinning shell has 120 s of wall time, so its 1 s of CPU runs out first.
    // The nonsense case drains its request before answering, and the first four letters, read as a
    // length, far exceed the frame limit.
    struct Case {
        std::string what;
        std::vector<std::string> command;
        Job job;
        std::string error;
    } cases[] = {
        {"hangs: the wall clock kills it",
         {"/bin/sleep", "600"},
         quick_job(300ms),
         std::string(too_slow)},
        {"spins: the CPU limit kills it",
         {"/bin/sh", "-c", "while :; do :; done"},
         quick_job(120s, 1s),
         std::string(too_slow)},
        {"crashes", {"/bin/sh", "-c", "kill -SEGV $$"}, quick_job(), std::string(crashed)},
        {"answers nonsense",
         {"/bin/sh", "-c", "cat >/dev/null; printf nonsense"},
         quick_job(),
         std::string(crashed)},
        {"exits without answering", {"/bin/true"}, quick_job(), std::string(crashed)},
        {"cannot be started", {"/nonexistent/helper"}, quick_job(), std::string(unavailable)},
    };
    for (const auto& c : cases) {
        auto outcome = run_job(c.command, c.job);
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
    }
}

TEST(Sandbox, TheRealHelperAnswersAndRefuses) {
    // Needs the built server binary, whose sub-command plays the helper.
    std::vector<std::string> helper{OSTREL_SERVER_BINARY, "parse-worker"};
    auto unknown = run_job(helper, {"no-such-job", {}, "", {}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error, "unknown job: no-such-job");
    // The file does not exist, and the reason comes from the helper's error frame, not from one of
    // the fixed messages for a failed helper.
    auto missing = run_job(helper, quick_job());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "the file could not be read as a PDF");
}

// The helper's own side, over a socket pair, without a process of its own.
std::pair<bool, std::string> serve_in_process(const JobHandlers& handlers, std::string job) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string frame_of_job;
    for (const auto& part : {job, std::string("input"), std::string("argument")}) {
        auto size = static_cast<std::uint32_t>(part.size());
        // Copies the length in the host's byte order, which matches the wire format on
        // little-endian machines.
        frame_of_job += std::string(reinterpret_cast<const char*>(&size), 4) + part;
    }
    // Nothing reads yet, so the whole request has to fit in the socket's buffer. For "echo" it is
    // 4+4 + 4+5 + 4+8 = 29 bytes.
    EXPECT_EQ(::write(pair[0], frame_of_job.data(), frame_of_job.size()),
              static_cast<ssize_t>(frame_of_job.size()));
    ::shutdown(pair[0], SHUT_WR);
    // Runs on this thread and returns because the sending side was shut down first. One descriptor
    // serves for both directions, as it does in a real helper.
    int status = serve_one_job(handlers, pair[1], pair[1]);
    ::close(pair[1]);
    std::string reply;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pair[0], chunk, sizeof chunk)) > 0;) {
        reply.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pair[0]);
    return {status == 0, reply};
}

TEST(Sandbox, HelperSideReportsWhatItsHandlerDid) {
    // The three handlers cover a result, a refusal meant for the user and exhausted memory.
    JobHandlers handlers;
    handlers.emplace("echo",
                     [](const std::vector<std::string>& arguments, const std::string& input) {
                         return input + "/" + arguments.at(0);
                     });
    handlers.emplace("refuse", [](const auto&, const auto&) -> std::string {
        throw JobError("the image is too large");
    });
    handlers.emplace("exhaust",
                     [](const auto&, const auto&) -> std::string { throw std::bad_alloc(); });
    auto framed = [](std::string status, std::string payload) {
        std::string out;
        for (const auto& part : {status, payload}) {
            auto size = static_cast<std::uint32_t>(part.size());
            out += std::string(reinterpret_cast<const char*>(&size), 4) + part;
        }
        return out;
    };
    // The third frame arrives as arguments[0], which gives "input/argument".
    EXPECT_EQ(serve_in_process(handlers, "echo"),
              std::make_pair(true, framed("ok", "input/argument")));
    EXPECT_EQ(serve_in_process(handlers, "refuse"),
              std::make_pair(false, framed("error", "the image is too large")));
    EXPECT_EQ(serve_in_process(handlers, "exhaust"),
              std::make_pair(false, framed("error", "it needed too much memory")));
}

TEST(Sandbox, RunnerKeepsServingAfterAFailedJobAndBoundsItsQueue) {
    // One slot and room for two waiting jobs; the helper kills itself with SIGSEGV.
    Runner runner({{"/bin/sh", "-c", "kill -SEGV $$"}, 1, 2});
    EXPECT_EQ(runner.run(quick_job()).error, crashed);
    EXPECT_EQ(runner.run(quick_job()).error, crashed) << "the next job still runs";

    // One job occupies the only slot; two wait; a fourth finds the queue full.
    std::mutex mutex;
    // The mutex and this list are declared outside the block below because the runner's destructor
    // still calls `collect`.
    std::vector<std::string> errors;
    auto collect = [&](Outcome outcome) {
        std::lock_guard lock(mutex);
        errors.push_back(outcome.error);
    };
    {
        Runner slow({{"/bin/sleep", "600"}, 1, 2});
        slow.submit(quick_job(60s), collect);
        std::this_thread::sleep_for(300ms); // for the slot to take the first job
        // With the slot busy, two of these wait and the third is refused. Refusals are delivered
        // inside submit, so they can be counted right away.
        for (int i = 0; i < 3; ++i) {
            slow.submit(quick_job(60s), collect);
        }
        // One refusal once the slot took the first job; two if it had not yet.
        std::lock_guard lock(mutex);
        // The guard is declared after the runner and so unlocks before the runner is destroyed;
        // otherwise `collect` would deadlock while the remaining jobs are being answered.
        EXPECT_GE(errors.size(), 1u);
        EXPECT_LE(errors.size(), 2u);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(busy)),
                  static_cast<std::ptrdiff_t>(errors.size()));
    }
    // Stopping the runner answers the running job and the waiting ones.
    EXPECT_EQ(errors.size(), 4u);
}

} // namespace
} // namespace ostrel::sandbox
