// What the engine's main loop owns for its whole life; the dispatch borrows it for one command at
// a time. Everything here is touched on the engine thread only, so it needs no lock.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>
#include <opc_engine/engine/task_control.hpp>
#include <opc_engine/engine/tasks.hpp>

#include <hvx_core/change_notice.hpp>
#include <hvx_core/channel.hpp>
#include <hvx_core/watch.hpp>

#include <asio/any_io_executor.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace opc_engine::engine {

// One running (or ended) connection task: the sender of its commands and its handle.
struct ConnEntry {
    hvx_core::Sender<Command> commands;
    std::shared_ptr<TaskControl> task;
};

struct EngineContext {
    asio::any_io_executor executor;
    std::shared_ptr<shared::Shared> shared;
    std::shared_ptr<EngineSettings> settings;
    EngineTasks tasks;
    Timing timing;
    std::function<std::int64_t()> wall_ms;  // the wall clock in ms since the Unix epoch

    std::unordered_map<ConnId, ConnEntry> connections;
    std::vector<std::shared_ptr<TaskControl>> engine_tasks;  // discovery, renewal, simulator mirrors
    hvx_core::WatchSender<bool> shutdown{false};
    std::shared_ptr<hvx_core::ChangeNotice> task_ended = std::make_shared<hvx_core::ChangeNotice>();
    std::shared_ptr<SimControl> simulator;
};

// The wall clock in ms since the Unix epoch.
std::int64_t system_wall_ms();

}  // namespace opc_engine::engine
