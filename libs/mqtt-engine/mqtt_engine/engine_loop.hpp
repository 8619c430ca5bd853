// The engine's command loop and its table of sessions. Commands are carried out one at a time in the
// order sent; a command that waits (a StartSession that replaces a session, a CloseSession) holds up
// the ones behind it.
#pragma once

#include <mqtt_engine/engine.hpp>
#include <mqtt_engine/task_handle.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <map>
#include <memory>
#include <string>

namespace mqtt_engine::engine {

// What the engine keeps of one running session.
struct SessionHandle {
    std::string host;
    std::uint16_t port = 0;
    hvx_core::Sender<SessionCommand> commands;  // dropping it asks the session to end
    TaskHandle task;
};

struct RunInputs {
    std::shared_ptr<shared::EngineShared> shared;
    std::function<void()> repaint;
    Timing timing;
    SessionTask session_task;
    SimStarter sim_starter;
    RecordingStarter recording_starter;
    EngineLimits limits;
};

class Engine {
public:
    Engine(asio::any_io_executor executor, RunInputs inputs);

    // Carries one command out to its end.
    asio::awaitable<void> handle(EngineCommand command);
    // Asks every session to end and waits for them, then for the recording writers, within their
    // bounds; then stops the simulator.
    asio::awaitable<void> shutdown();

    const std::map<std::string, SessionHandle, std::less<>>& sessions() const { return sessions_; }

private:
    struct Dispatch;

    asio::awaitable<void> start_session(SessionSettings settings);
    asio::awaitable<void> close_session(const std::string& id);
    void forward(const std::string& id, SessionCommand command);
    void clear_packets(const std::string& id);
    void start_recording(RecordingRequest request);
    void stop_recording(const std::string& id, bool quiet);
    void start_sim(const std::shared_ptr<const SimConfig>& config);
    void stop_sim();
    void sim_fault(sim::SimFault fault, bool on);
    void stop_sim_watcher();
    asio::awaitable<void> watch_sim_status(std::shared_ptr<bool> alive, sim::SimStatus last);
    bool talks_to_bench_broker(const SessionHandle& handle) const;
    void log(const std::string& id, std::string text);

    asio::any_io_executor executor_;
    std::shared_ptr<shared::EngineShared> shared_;
    std::shared_ptr<const EngineLimits> limits_;
    Timing timing_;
    SessionTask session_task_;
    SimStarter sim_starter_;
    RecordingStarter recording_starter_;
    std::map<std::string, SessionHandle, std::less<>> sessions_;
    std::unique_ptr<BenchSim> sim_;
    // The task that copies the simulator's status into the shared state while it changes; the flag
    // tells the task that the engine still holds the simulator it was started for.
    TaskHandle sim_watcher_;
    std::shared_ptr<bool> sim_watched_;
    bool slow_consumer_ = false;
};

// Spawns the repaint task, carries out commands until the channel is closed and empty, runs the
// shutdown, closes the channel and ends the repaint task.
asio::awaitable<void> run(hvx_core::Receiver<EngineCommand>& commands, RunInputs inputs);

// Forever: wait for a change notice, call `repaint`, sleep `gap`. Notices during the sleep fold into
// the notice's one permit, so none is lost and the window is asked at most once per gap.
asio::awaitable<void> repaint_task(std::shared_ptr<shared::EngineShared> shared, std::function<void()> repaint,
                                   std::chrono::milliseconds gap);

}  // namespace mqtt_engine::engine
