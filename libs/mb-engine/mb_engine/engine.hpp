// The Modbus engine as the plug-in holds it. The engine runs on its own thread "mb-engine" with one
// single-threaded runtime; the plug-in talks to it in one direction only, with `Command` values over
// an unbounded channel whose sends never wait, and reads the results from the shared state.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/environment.hpp>
#include <mb_engine/shared.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/engine_handle.hpp>
#include <hvx_core/result.hpp>

#include <filesystem>
#include <functional>
#include <memory>

namespace mb_engine::conn {
struct Work;
}

namespace mb_engine::engine {

// The sending side of the command channel; any thread holding a copy may send. Commands of one
// sender arrive in the order they were sent. Once the engine has ended every send fails.
using CommandSender = hvx_core::Sender<Command>;

struct StartInputs {
    std::filesystem::path maps_folder;  // where register map files are read from
    // Called on the engine thread at most once per 16 ms after the shared state changed; it must
    // only ask the window to repaint.
    std::function<void()> repaint;
    transport::TransportEnv transport = transport::Env{};
    Timing timing;
    std::shared_ptr<const conn::Work> work;  // none: the engine's own exchanges
};

// Moving a handle over another, and destroying it, stop() the engine it held (hvx_core::EngineHandleBase).
class EngineHandle : public hvx_core::EngineHandleBase {
public:
    // Creates the shared state, the command channel, the runtime and the "mb-engine" thread. The
    // error is the system's text of what could not be created (the plug-in logs it as
    // "engine did not start: {}").
    static hvx_core::Result<EngineHandle> start(StartInputs inputs);

    // Queues a command without waiting; false when the engine has ended (the command is dropped).
    bool send(Command command) const;
    const CommandSender& tx() const;
    const std::shared_ptr<shared::Shared>& shared() const;

    // stop() sends `Shutdown` and joins the thread. The wait is bounded: an engine that does not
    // end in time has its runtime stopped, and a thread stuck even then is given up.

private:
    struct Impl;
    using hvx_core::EngineHandleBase::EngineHandleBase;
    Impl& impl() const;
};

}  // namespace mb_engine::engine
