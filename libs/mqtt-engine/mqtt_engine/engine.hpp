// The MQTT engine as the plug-in holds it. The engine runs on its own thread "mqtt-engine" with one
// single-threaded runtime; the plug-in sends it `EngineCommand`s over an unbounded channel whose
// sends never wait, and reads the results from `EngineShared`.
//
// What the engine runs for a session, for the bench simulator and for a recording's writer is handed
// in at start: the engine's own code in the program, stand-ins in tests.
#pragma once

#include <mqtt_engine/engine_command.hpp>
#include <mqtt_engine/session.hpp>
#include <mqtt_engine/shared.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/engine_handle.hpp>
#include <hvx_core/result.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace mqtt_engine::engine {

// The body of one session task, given its fresh record. It ends when the connection is over.
using SessionTask = std::function<asio::awaitable<void>(session::Session)>;

// A running bench simulator as the command loop sees it; destroying it stops the simulator.
class BenchSim {
public:
    virtual ~BenchSim() = default;
    virtual std::uint16_t port() const = 0;  // the port its broker listens on
    virtual void set_fault(sim::SimFault fault, bool on) = 0;
    // A snapshot of its broker, clients and faults, as the shared state keeps it.
    virtual sim::SimStatus status() const = 0;
};

// Binds the simulator's listener and starts its tasks on `executor`; the error is the text the event
// log shows after "the simulator did not start: ".
using SimStarter = std::function<hvx_core::Result<std::unique_ptr<BenchSim>>(
    const std::shared_ptr<const SimConfig>& config, asio::any_io_executor executor)>;

struct RecordingRequest {
    std::string id;
    std::filesystem::path dir;
    std::string name;
};

// Builds a recording of a connection that exists and is not being recorded: its status, queue and
// writer thread. The error is the text after "the recording did not start: ".
using RecordingStarter = std::function<hvx_core::Result<shared::RecordingEntry>(
    const RecordingRequest& request, shared::EngineShared& shared, const EngineLimits& limits)>;

struct Timing {
    std::chrono::milliseconds replace_wait{500};       // an old session's end, on StartSession
    std::chrono::milliseconds close_wait{500};         // a session's end, on CloseSession
    std::chrono::milliseconds session_shutdown{1200};  // every session's end together, at shutdown
    std::chrono::milliseconds writer_shutdown{3000};   // every recording writer's end together, at shutdown
    std::chrono::milliseconds writer_poll{10};
    std::chrono::milliseconds repaint_gap{16};         // the window is asked at most once per gap
    std::chrono::milliseconds sim_status_period{250};  // how often the simulator's status is looked at
    std::chrono::milliseconds stop_wait{5000};         // how long dropping the handle waits for the thread
};
// A stop that gave the thread up before its own shutdown steps ran out would cut recordings short.
static_assert(Timing{}.stop_wait > Timing{}.session_shutdown + Timing{}.writer_shutdown);

struct StartInputs {
    // Called on the engine thread after changes, at most once per gap; it must only ask for a frame.
    std::function<void()> repaint;
    Timing timing;
    SessionTask session_task;          // none: sessions fail at once, saying they are not available
    SimStarter sim_starter;            // none: the simulator does not start
    RecordingStarter recording_starter;  // none: recordings do not start
    EngineLimits limits;
};

// stop(), which moving a handle over another and destroying it call (hvx_core::EngineHandleBase), is
// close() followed by a bounded wait for the engine's shutdown; a thread still running after it is
// given up, so that a stuck engine never hangs the program's exit.
class EngineHandle : public hvx_core::EngineHandleBase {
public:
    // Creates the shared state, the command channel, the runtime and the "mqtt-engine" thread. The
    // error reads "the MQTT engine did not start: {}" with the system's text.
    static hvx_core::Result<EngineHandle> start(StartInputs inputs);

    // Queues a command without waiting; false (the command is dropped) once the engine has ended.
    bool send(EngineCommand command) const;
    const std::shared_ptr<shared::EngineShared>& shared() const;

    // Lets go of the command channel: the engine carries out what is queued, then shuts down.
    void close();
    // Waits up to `bound` for the engine thread to end; true when it has.
    bool join_for(std::chrono::milliseconds bound);

private:
    struct Impl;
    using hvx_core::EngineHandleBase::EngineHandleBase;
    Impl& impl() const;
};

}  // namespace mqtt_engine::engine
