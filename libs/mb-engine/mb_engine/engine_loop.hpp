// The engine's command loop and its table of connections: one row per connection id, built,
// rebuilt and stopped here; per-connection work goes to the row's task as `ConnCommand`s.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/conn.hpp>
#include <mb_engine/environment.hpp>
#include <mb_engine/shared.hpp>
#include <mb_engine/sim/sim.hpp>

#include <hvx_core/channel.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mb_engine::engine {

// One row of the task table.
struct TaskEntry {
    ConnectionProfile profile;  // its id is the row's key
    std::optional<hvx_core::Sender<ConnCommand>> sender;  // absent for simulator connections
    std::shared_ptr<conn::TaskControl> task;              // absent for simulator connections
    std::optional<sim::SimHandle> simulator;              // the running bench simulator
    std::shared_ptr<hvx_core::async::Abort> publisher;    // its publisher task, with the simulator

    // Queues the message; dropped when the row has no live task.
    void send(ConnCommand command) const;
    // Sends `Shutdown`, aborts the task (its link closes at once) and drops the sender; stops a
    // running simulator and its publisher.
    void stop();
};

struct RunInputs {
    std::shared_ptr<shared::Shared> shared;
    std::function<void()> repaint;
    std::filesystem::path maps_folder;
    transport::TransportEnv transport = transport::Env{};
    Timing timing;
    std::shared_ptr<const conn::Work> work;
};

class Engine {
public:
    Engine(asio::any_io_executor executor, RunInputs inputs);

    // Handles one command to its end; never waits on I/O. `Shutdown` is the loop's own.
    void dispatch(Command command);
    // Stops every row in table order and the recording.
    void shutdown();

    // Loads a map file through the cache: the shared map, or the error text (cached as well).
    MapLoad load_map(const std::string& name);
    // Stop and remove the rows of the profile's id, then build its models and its task.
    void open_connection(ConnectionProfile profile, bool start);
    void reload_map(const std::string& file);
    // The bench simulator of a simulator connection.
    // Listening elsewhere than on loopback needs `remote_bind_confirmed`.
    void start_simulator(const std::string& id, bool remote_bind_confirmed = false);
    void stop_simulator(const std::string& id);
    void sim_set_value(const std::string& id, std::uint64_t index, double value);
    void sim_set_generator(const std::string& id, std::uint64_t index, sim::device::Generator generator);
    void sim_set_faults(const std::string& id, sim::device::Faults faults);

    const std::vector<TaskEntry>& tasks() const { return tasks_; }

private:
    friend struct Dispatch;
    TaskEntry* row(std::string_view id);
    void send_to(std::string_view id, ConnCommand command);
    void remove(const std::string& id);
    void start_recording(const std::string& id, const std::filesystem::path& folder);

    asio::any_io_executor executor_;
    std::filesystem::path maps_folder_;
    std::unordered_map<std::string, MapLoad> map_cache_;
    std::vector<TaskEntry> tasks_;
    std::shared_ptr<shared::Shared> shared_;
    std::shared_ptr<const transport::TransportEnv> transport_;
    std::shared_ptr<const conn::Work> work_;
    Timing timing_;
    bool polling_ = true;
};

// Removes every notice of connection `id`, keeping the others in their order.
void remove_notices(std::vector<model::Notice>& notices, std::string_view id);
// Publishes connection `id`'s link state `Failed` with `text`, no hint and the time now.
void report_failure(shared::Shared& shared, std::string_view id, std::string text);

// The engine: spawns the wake-up task, then receives and dispatches commands one at a time until
// `Shutdown` arrives or every sender is gone; then stops every row and the recording, discards the
// commands still queued and ends the wake-up task.
asio::awaitable<void> run(hvx_core::Receiver<Command>& commands, RunInputs inputs);

}  // namespace mb_engine::engine
