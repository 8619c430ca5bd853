#include <hvx_core/job_worker.hpp>

#include <memory>
#include <system_error>

namespace hvx_core {

bool JobWorker::start() {
    if (running()) return true;
    auto [tx, rx] = channel<Job>();
    try {
        thread_.emplace(thread_name_, [rx = std::make_shared<Receiver<Job>>(std::move(rx))] {
            while (auto job = rx->recv()) (*job.value)();
        });
    } catch (const std::system_error&) {
        return false;
    }
    jobs_ = std::move(tx);
    return true;
}

bool JobWorker::post(Job job) { return start() && jobs_->send(std::move(job)); }

void JobWorker::stop(std::chrono::milliseconds bound) {
    jobs_.reset();
    if (!thread_) return;
    if (!thread_->join_for(bound)) thread_->detach();
    thread_.reset();
}

}  // namespace hvx_core
