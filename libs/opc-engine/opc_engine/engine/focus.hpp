// What the window shows of the engine's work: the subscriptions on screen, the connections whose
// traffic is shown and those whose alarms are shown. The window hands a new focus over when its
// active view changes; the engine asks the window for a repaint for these and stores the rest
// quietly (the next frame shows it all the same). Its own small lock, never held with the state's.
#pragma once

#include <opc_engine/ids.hpp>

#include <functional>
#include <mutex>
#include <span>
#include <unordered_set>

namespace opc_engine::engine::shared {

class FocusRecord {
public:
    // Replaces the three sets. It wakes when something came into view: a subscription, else a
    // traffic connection, else an alarm connection that the old sets lacked (an empty part never
    // wakes); waking sets the changed flag and calls the registered waker, outside the lock.
    // True when it woke.
    bool hand_over(std::span<const SubId> subscriptions, std::span<const ConnId> trace, std::span<const ConnId> alarms);

    bool shows_subscription(SubId sub) const;
    bool shows_traffic(ConnId conn) const;
    bool shows_alarms(ConnId conn) const;

    // The engine task that watches the focus; a single notification per waking hand-over, called
    // on the handing thread (it must only post). Without one, a hand-over only sets the flag.
    void set_waker(std::function<void()> waker);
    // True once after a hand-over that woke.
    bool take_changed();

private:
    mutable std::mutex mutex_;
    std::unordered_set<SubId> subscriptions_;
    std::unordered_set<ConnId> trace_;
    std::unordered_set<ConnId> alarms_;
    bool focus_changed_ = false;
    std::function<void()> waker_;
};

}  // namespace opc_engine::engine::shared
