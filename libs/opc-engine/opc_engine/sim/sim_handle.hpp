// What the bench thread keeps while a simulator runs. Letting it go without a stop ends the tasks
// of its list (the loopback forwarders) and removes a temporary PKI folder; the front-end and the
// supervisor are not aborted this way and end with their runtime. Release it on the simulator's
// runtime thread, where its tasks run.
#pragma once

#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/control.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <hvx_core/task_handle.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace opc_engine::sim {

class SimHandle {
public:
    SimHandle() = default;
    SimHandle(SimHandle&& other) noexcept { *this = std::move(other); }
    SimHandle& operator=(SimHandle&& other) noexcept;
    SimHandle(const SimHandle&) = delete;
    SimHandle& operator=(const SimHandle&) = delete;
    ~SimHandle() { release(); }

    std::string url;
    std::filesystem::path pki_dir;
    bool temporary_pki = false;
    std::vector<hvx_core::async::TaskHandle> tasks;
    std::shared_ptr<SimControl> control;
    std::shared_ptr<alarms::SimAlarms> alarms;
    std::uint64_t nodes = 0;  // of the address space when the start returned (the server starts later)
    hvx_core::async::TaskHandle front;
    hvx_core::async::TaskHandle supervisor;
    std::uint16_t port = 0;
    // What the start's servers are built from, its login among it, for a client of the bench.
    std::shared_ptr<const SimSetup> setup;

private:
    void release() noexcept;
};

}  // namespace opc_engine::sim
