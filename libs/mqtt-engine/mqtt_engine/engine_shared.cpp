#include <mqtt_engine/engine_shared.hpp>

#include <algorithm>

namespace mqtt_engine {

void ChangeNotify::notify_one() {
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
    }
    cv_.notify_one();
}

bool ChangeNotify::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return permit_; })) return false;
    permit_ = false;
    return true;
}

void EngineShared::set_in_flight(std::string_view connection_id, std::uint64_t count) {
    {
        std::unique_lock lock(mutex);
        auto entry = std::ranges::find(connections, connection_id, &ConnectionEntry::id);
        if (entry == connections.end()) return;
        entry->in_flight = count;
        ++version;
    }
    signal_change(connection_id);
}

void EngineShared::signal_change(std::string_view connection_id) {
    {
        std::lock_guard lock(interest_mutex);
        if (interest && !interest->contains(connection_id)) return;
    }
    changed.notify_one();
}

}  // namespace mqtt_engine
