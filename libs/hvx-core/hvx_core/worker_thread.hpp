// A named thread whose end can be awaited with a deadline. Threads that wait on outside services
// (the session bus, the desktop's dialogs) are joined at exit with a bounded wait: a thread still
// running during static destruction is undefined behaviour, and an exit must not hang either.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hvx_core {

class WorkerThread {
public:
    WorkerThread() = default;
    // Starts `body` on a thread named `name` (hvx_core::spawn_named). Throws std::system_error when the
    // thread cannot be started, as std::thread does.
    WorkerThread(std::string name, std::function<void()> body);
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Joins a thread that has already ended; one still running is given up (detached).
    ~WorkerThread();

    bool joinable() const { return thread_.joinable(); }
    // True once the body has returned.
    bool finished() const;
    // Waits up to `bound` for the body to return, then joins. False when it is still running; the
    // thread then stays joinable and the caller may wait again or give it up.
    bool join_for(std::chrono::milliseconds bound);
    // Gives the thread up; it ends on its own.
    void detach();

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool finished = false;
    };
    void release();

    std::shared_ptr<Done> done_;
    std::thread thread_;
};

}  // namespace hvx_core
