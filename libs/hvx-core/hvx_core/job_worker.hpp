// A named thread that runs jobs one at a time, in the order they were posted. Jobs that touch one
// outside resource (the desktop's keyring, say) go through one worker, so two jobs for the same entry
// never overtake each other, however long one of them waits.
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/worker_thread.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace hvx_core {

class JobWorker {
public:
    using Job = std::function<void()>;

    explicit JobWorker(std::string thread_name) : thread_name_(std::move(thread_name)) {}
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;
    // Lets the jobs already posted run on without waiting for them.
    ~JobWorker() { stop(std::chrono::milliseconds(0)); }

    // Starts the thread unless it runs; false when the system refuses a thread.
    bool start();
    bool running() const { return jobs_.has_value(); }
    // Queues `job` behind the jobs posted before it, starting the thread first when none runs;
    // false (the job dropped) when no thread could be started. Posts come from one thread.
    bool post(Job job);
    // Lets go of the queue, so the thread ends after the jobs already posted; waits up to `bound`
    // for that, then gives the thread up. A later post starts a new thread.
    void stop(std::chrono::milliseconds bound);

private:
    std::string thread_name_;
    std::optional<Sender<Job>> jobs_;
    std::optional<WorkerThread> thread_;
};

}  // namespace hvx_core
