// A turn of the bench broker's runtime: one handler that reads a client's packets or finishes one of
// its writes. The connections given bytes to send during a turn are written when it ends, each with
// everything it was given by then in one write. A reply so leaves in the turn that made it, instead of
// waiting behind every handler that became ready meanwhile (under a flood, a whole round of the
// publisher's and the subscribers' shares). Bytes queued outside a turn (a timer's will, a takeover's
// kick, a message from another thread) go out in a posted write instead.
//
// A turn belongs to the thread that runs it: a broker's runtime never runs two handlers at once, and
// bytes queued from another thread are never taken into it.
#pragma once

#include <mqtt_engine/sim/broker_session.hpp>

#include <memory>
#include <vector>

namespace mqtt_engine::sim::broker {

// The sending side of a stream as a turn drives it.
class TurnWriter : public ConnectionIo {
public:
    // Starts writing what was queued, unless a write is under way or the stream is closed. Queues
    // nothing itself.
    virtual void flush() = 0;
};

class Turn {
public:
    Turn() { ++state().depth; }
    ~Turn() {
        State& s = state();
        if (--s.depth > 0) return;
        // A flush queues nothing, so the list holds still while it is written.
        for (const auto& writer : s.due) writer->flush();
        s.due.clear();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    // Whether `writer` is flushed when the turn under way on this thread ends: false without one.
    static bool defer(std::shared_ptr<TurnWriter> writer) {
        State& s = state();
        if (s.depth == 0) return false;
        s.due.push_back(std::move(writer));
        return true;
    }

private:
    struct State {
        std::vector<std::shared_ptr<TurnWriter>> due;  // keeps its capacity from turn to turn
        int depth = 0;
    };
    static State& state() {
        thread_local State s;
        return s;
    }
};

}  // namespace mqtt_engine::sim::broker
