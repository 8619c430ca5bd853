#include <opc_engine/engine/long_jobs.hpp>

#include <hvx_core/thread.hpp>

namespace opc_engine::engine {

void start_long_job(std::function<void()> body) {
    auto started = hvx_core::spawn_detached("opc-long-job", std::move(body));
    if (!started) throw std::runtime_error("cannot start a thread for the job: " + started.error());
}

}  // namespace opc_engine::engine
