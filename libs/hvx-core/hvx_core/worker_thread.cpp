/*
 * Runs a function on its own thread and lets the owner wait for its end within a time limit. Owner
 * and thread both hold the Done block by shared_ptr, so a thread that outlives its owner still has
 * a mutex and flag to write to.
 */
#include <hvx_core/worker_thread.hpp>

#include <hvx_core/thread.hpp>

namespace hvx_core {

WorkerThread::WorkerThread(std::string name, std::function<void()> body) : done_(std::make_shared<Done>()) {
    thread_ = spawn_named(std::move(name), [done = done_, body = std::move(body)] {
        body();
        {
            // Set under the mutex, so join_for cannot test the flag, miss the notify and sleep on.
            std::lock_guard lock(done->mutex);
            done->finished = true;
        }
        done->cv.notify_all();
    });
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Assigning to a std::thread that is still joinable would call std::terminate.
        release();
        done_ = std::move(other.done_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

WorkerThread::~WorkerThread() { release(); }

void WorkerThread::release() {
    if (!thread_.joinable()) return;
    if (finished()) thread_.join();
    else thread_.detach();
}

bool WorkerThread::finished() const {
    if (!done_) return true;
    std::lock_guard lock(done_->mutex);
    return done_->finished;
}

bool WorkerThread::join_for(std::chrono::milliseconds bound) {
    if (!thread_.joinable()) return true;
    {
        std::unique_lock lock(done_->mutex);
        if (!done_->cv.wait_for(lock, bound, [&] { return done_->finished; })) return false;
    }
    // The body has returned; only the thread's own teardown is left.
    thread_.join();
    return true;
}

void WorkerThread::detach() {
    if (thread_.joinable()) thread_.detach();
}

}  // namespace hvx_core
