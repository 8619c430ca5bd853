#include <opc_engine/engine/focus.hpp>

#include <algorithm>
#include <utility>

namespace opc_engine::engine::shared {
namespace {

template <class Id>
bool any_new(std::span<const Id> ids, const std::unordered_set<Id>& known) {
    return std::ranges::any_of(ids, [&](Id id) { return !known.contains(id); });
}

}  // namespace

bool FocusRecord::hand_over(std::span<const SubId> subscriptions, std::span<const ConnId> trace,
                            std::span<const ConnId> alarms) {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        const bool wake = any_new(subscriptions, subscriptions_) || any_new(trace, trace_) || any_new(alarms, alarms_);
        subscriptions_ = {subscriptions.begin(), subscriptions.end()};
        trace_ = {trace.begin(), trace.end()};
        alarms_ = {alarms.begin(), alarms.end()};
        if (!wake) return false;
        focus_changed_ = true;
        waker = waker_;
    }
    if (waker) waker();
    return true;
}

bool FocusRecord::shows_subscription(SubId sub) const {
    std::lock_guard lock(mutex_);
    return subscriptions_.contains(sub);
}

bool FocusRecord::shows_traffic(ConnId conn) const {
    std::lock_guard lock(mutex_);
    return trace_.contains(conn);
}

bool FocusRecord::shows_alarms(ConnId conn) const {
    std::lock_guard lock(mutex_);
    return alarms_.contains(conn);
}

void FocusRecord::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

bool FocusRecord::take_changed() {
    std::lock_guard lock(mutex_);
    return std::exchange(focus_changed_, false);
}

}  // namespace opc_engine::engine::shared
