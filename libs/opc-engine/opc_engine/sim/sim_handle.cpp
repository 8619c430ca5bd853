#include <opc_engine/sim/sim_handle.hpp>

#include <hvx_core/file_write.hpp>

namespace opc_engine::sim {

SimHandle& SimHandle::operator=(SimHandle&& other) noexcept {
    if (this == &other) return *this;
    release();
    url = std::move(other.url);
    pki_dir = std::move(other.pki_dir);
    temporary_pki = std::exchange(other.temporary_pki, false);
    tasks = std::move(other.tasks);
    other.tasks.clear();
    control = std::move(other.control);
    alarms = std::move(other.alarms);
    nodes = other.nodes;
    front = std::move(other.front);
    supervisor = std::move(other.supervisor);
    port = other.port;
    setup = std::move(other.setup);
    return *this;
}

void SimHandle::release() noexcept {
    for (const auto& task : tasks) task.abort();
    tasks.clear();
    if (temporary_pki && !pki_dir.empty()) hvx_core::remove_private_folder(pki_dir);
    temporary_pki = false;
}

}  // namespace opc_engine::sim
