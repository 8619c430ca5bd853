// The parts every engine's state holds the same way: the sending end of its command channel, the
// state it shares with its plug-in and its runtime thread, and the one way they are started.
//
// Header only, like runtime_thread.hpp: only the engines include it (standalone Asio, ASIO_STANDALONE).
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/runtime_thread.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace hvx_core {

template <class Command, class Shared>
struct EngineCore {
    Sender<Command> tx;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    RuntimeThread thread;

    // Opens the command channel and starts thread `name`, whose main task is
    // `loop(commands, std::move(inputs))`, failures logged under `log_target`. Once the runtime has
    // stopped the receiving end is closed, so later sends fail, and then `after` runs on the thread
    // (none: nothing more). Throws std::system_error when the thread cannot be started.
    template <class Inputs, class Loop>
    void start(std::string name, std::string log_target, Inputs inputs, Loop loop,
               std::function<void()> after = {}) {
        struct ThreadState {
            Receiver<Command> commands;
            Inputs inputs;
        };
        auto [sender, receiver] = channel<Command>();
        tx = std::move(sender);
        auto state = std::make_shared<ThreadState>(std::move(receiver), std::move(inputs));
        thread = RuntimeThread(
            std::move(name), std::move(log_target),
            [state, loop = std::move(loop)] { return loop(state->commands, std::move(state->inputs)); },
            [state, after = std::move(after)] {
                state->commands.close();
                if (after) after();
            });
    }

    // Ends the engine: sends `last` when given, lets go of the sender so that the loop sees its
    // channel close, and ends the thread within `bound` (RuntimeThread::end_within). Does nothing
    // when the thread was never started or has been ended already.
    void end(std::chrono::milliseconds bound, std::optional<Command> last = std::nullopt) {
        if (!thread.joinable()) return;
        if (last) tx.send(std::move(*last));
        tx.reset();
        thread.end_within(bound);
    }
};

}  // namespace hvx_core
