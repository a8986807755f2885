/*
 * Plays a plan's jobs in forked worker processes and gathers their results. The parent lists the
 * jobs before forking, so a job number means the same in each process. Workers draw numbers from a
 * counter in shared memory and write text records to a memory file of their own. The parent waits
 * for all of them, then reads the files and puts the results back in job order, so the output does
 * not depend on which worker played what.
 */
#include "Workers.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace economy {
namespace {

// Percentages 0 to 100, both ends included.
constexpr int kSweepValues = 101;

// Shared by the workers: the next job to take, and what is done.
struct Progress {
    // Taking a job is one atomic increment, so no two workers get the same number. The counter
    // runs past the end of the list as each worker finds nothing left.
    std::atomic<std::size_t> nextJob{0};
    std::atomic<long long> rounds{0};
    std::atomic<long long> jobs{0};
};

// Either a sweep point, which uses blockPercent, or a player, which uses the index into
// plan.policies and the player number. jobsOf fills the fields by position, so their order
// matters.
struct Job {
    bool sweep = false;
    int policy = 0;
    int player = 0;
    int blockPercent = 0;
};

// Players come policy by policy, then the sweep; runPlan's results keep this order.
std::vector<Job> jobsOf(const RunPlan& plan) {
    std::vector<Job> jobs;
    for (int p = 0; p < static_cast<int>(plan.policies.size()); ++p) {
        for (int i = 0; i < plan.players; ++i) {
            jobs.push_back({false, p, i, 0});
        }
    }
    if (plan.sweep) {
        for (int b = 0; b < kSweepValues; ++b) {
            jobs.push_back({true, 0, 0, b});
        }
    }
    return jobs;
}

// A worker: takes the next job until none is left (so no worker idles while another has a queue),
// plays it and writes its record headed by its job number. A job's record depends on the job alone.
void work(const RunPlan& plan, const std::vector<Job>& jobs, int fd, Progress& progress) {
    for (std::size_t j = progress.nextJob++; j < jobs.size(); j = progress.nextJob++) {
        std::ostringstream out;
        out << "job " << j << '\n';
        const Job& job = jobs[j];
        long long rounds = 0;
        if (job.sweep) {
            const SweepPoint point = sweepBlockPercent(plan.config, job.blockPercent);
            point.write(out);
            rounds = point.rounds;
        } else {
            const PlayerTrace trace =
                simulatePlayer(plan.config, plan.policies[static_cast<std::size_t>(job.policy)], job.player);
            trace.write(out);
            rounds = trace.rounds;
        }
        const std::string text = out.str();
        std::size_t written = 0;
        // A write may take only part of the text, so it goes on from where the last one stopped.
        while (written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            // Gives up with the job's record incomplete; the parent then misses that job and
            // reports the run as failed.
            if (n <= 0) {
                return;
            }
            written += static_cast<std::size_t>(n);
        }
        // Counted only after the whole record is written, so the bar moves a job at a time.
        progress.rounds += rounds;
        progress.jobs += 1;
    }
}

// Goes back to the start first: after a fork parent and child share one file position, and the
// child's writes have left it at the end.
std::string readAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Measures by rounds when their total is known, else by jobs. At half done it prints 20 marks and
// 20 blanks, and the carriage return lets the next call draw over it.
void drawProgress(const Progress& progress, long long totalRounds, std::size_t totalJobs, double seconds) {
    const long long rounds = progress.rounds.load();
    const double done = totalRounds > 0
                            ? static_cast<double>(rounds) / static_cast<double>(totalRounds)
                            : static_cast<double>(progress.jobs.load()) / static_cast<double>(totalJobs);
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(std::min(1.0, done) * kWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %5.1f%%  %lld rounds  %.0f rounds/s ", filled,
                 "########################################", kWidth - filled, "", 100.0 * std::min(1.0, done),
                 rounds, seconds > 0 ? static_cast<double>(rounds) / seconds : 0.0);
}

}  // namespace

RunOutput runPlan(const RunPlan& plan) {
    RunOutput output;
    const std::vector<Job> jobs = jobsOf(plan);
    const int workers = std::max(1, plan.workers);
    RunPlan effective = plan;
    effective.workers = workers;

    // Has to be a shared mapping made before the fork. With private memory each worker would count
    // in its own copy and play all the jobs.
    void* shared =
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        output.error = "cannot map the progress counters";
        return output;
    }
    Progress* progress = new (shared) Progress();

    const auto started = std::chrono::steady_clock::now();
    std::vector<int> fds;
    std::vector<pid_t> pids;
    // Empties the output buffers before the fork, or each child would inherit the pending text and
    // might print it again.
    std::fflush(nullptr);
    for (int w = 0; w < workers; ++w) {
        const int fd = ::memfd_create("bingo-economy-worker", 0);
        if (fd < 0) {
            output.error = "cannot create a worker's output";
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child leaves right here without returning, so it never runs the parent's loop,
            // exit handlers or destructors.
            work(effective, jobs, fd, *progress);
            ::_exit(0);
        }
        if (pid < 0) {
            ::close(fd);
            // Workers already started are still waited for and read below, but the error keeps the
            // run from being ok.
            output.error = "cannot start a worker";
            break;
        }
        fds.push_back(fd);
        pids.push_back(pid);
    }

    // With 1000 rounds, 50 players, 3 policies and a sweep of 200 rounds this is 150000 + 20200 =
    // 170200. When days are played the rounds are not known ahead, and 0 makes the bar count jobs.
    const long long totalRounds =
        plan.config.rounds > 0
            ? plan.config.rounds * plan.players * static_cast<long long>(plan.policies.size()) +
                  (plan.sweep ? static_cast<long long>(kSweepValues) * plan.config.sweepRounds : 0)
            : 0;
    bool workersOk = true;
    std::size_t running = pids.size();
    std::vector<bool> finished(pids.size(), false);
    while (running > 0) {
        for (std::size_t i = 0; i < pids.size(); ++i) {
            if (finished[i]) {
                continue;
            }
            int status = 0;
            // Asks without blocking, so the bar keeps moving; a worker still running gives 0 and
            // is asked again in the next pass.
            if (::waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                finished[i] = true;
                --running;
                workersOk = workersOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (plan.progress) {
            drawProgress(*progress, totalRounds, jobs.size(), seconds);
        }
        if (running > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    output.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (plan.progress) {
        drawProgress(*progress, totalRounds, jobs.size(), output.seconds);
        std::fprintf(stderr, "\n");
    }
    // Ends the object made by placement new before its memory is unmapped; the progress bar must
    // not be drawn after this.
    progress->~Progress();
    ::munmap(shared, sizeof(Progress));

    std::vector<PlayerTrace> traces(jobs.size());
    std::vector<SweepPoint> points(jobs.size());
    std::vector<bool> received(jobs.size(), false);
    for (int fd : fds) {
        std::istringstream in(readAll(fd));
        ::close(fd);
        std::string word;
        std::size_t job = 0;
        // Records stand in the order the worker took its jobs, so the number in the header picks
        // the slot. The range check comes before it is used as an index, and a damaged record ends
        // the reading of that file.
        while (in >> word && word == "job" && in >> job && job < jobs.size()) {
            const bool read =
                jobs[job].sweep ? SweepPoint::read(in, points[job]) : PlayerTrace::read(in, traces[job]);
            if (!read) {
                break;
            }
            received[job] = true;
        }
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (!received[j]) {
            output.error = "a worker did not finish its jobs";
            return output;
        }
        if (jobs[j].sweep) {
            output.sweep.push_back(points[j]);
        } else {
            output.players.push_back(std::move(traces[j]));
        }
    }
    if (!output.error.empty() || !workersOk) {
        output.error = output.error.empty() ? "a worker failed" : output.error;
        return output;
    }
    output.ok = true;
    return output;
}

}  // namespace economy
