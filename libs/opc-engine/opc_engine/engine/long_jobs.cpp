#include <opc_engine/engine/long_jobs.hpp>

namespace opc_engine::engine {

asio::thread_pool& long_job_pool() {
    static asio::thread_pool pool(2);
    return pool;
}

}  // namespace opc_engine::engine
