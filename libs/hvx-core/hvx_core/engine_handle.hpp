// What every engine's handle does the same way: it owns the engine's state behind one pointer, moves,
// and ends the engine exactly once: by stop(), when another handle is moved over it, or when it is
// destroyed. The engine's state says how it ends (ask the engine to shut down, then end its thread
// within the engine's bound); it is defined in the engine's source only, so that the handle's header
// stays free of the runtime and the thread.
#pragma once

#include <memory>
#include <utility>

namespace hvx_core {

class EngineState {
public:
    virtual ~EngineState() = default;
    // Asks the engine to end and ends its thread within the engine's bound: a thread that does not
    // end in time is given up, so that a stuck engine never hangs the program's exit. Does nothing
    // the second time.
    virtual void stop() = 0;
};

class EngineHandleBase {
public:
    EngineHandleBase(EngineHandleBase&&) noexcept = default;
    EngineHandleBase& operator=(EngineHandleBase&& other) noexcept {
        if (this != &other) {
            stop();  // the engine held so far ends here
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~EngineHandleBase() { stop(); }

    void stop() {
        if (state_) state_->stop();
    }

protected:
    explicit EngineHandleBase(std::unique_ptr<EngineState> state) : state_(std::move(state)) {}

    // False once the handle has been moved from.
    bool holds_engine() const { return state_ != nullptr; }
    // The engine's own state, in the engine's source where `State` is complete.
    template <class State>
    State& state_as() const {
        return static_cast<State&>(*state_);
    }

private:
    std::unique_ptr<EngineState> state_;
};

}  // namespace hvx_core
