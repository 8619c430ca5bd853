// A bench broker session's subscriptions, by filter as the client sent it (a shared one with its
// "$share/group/" prefix), so that a SUBSCRIBE or UNSUBSCRIBE of many filters costs a lookup per
// filter, not a pass over all of them. The table is made with the first subscription and given back
// with the last: a client that never subscribes (a publisher, most of a crowd of idle clients) pays
// a pointer for it. With the broker state's mutex held, as the session it belongs to.
#pragma once

#include <mqtt_engine/sim/on_demand.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mqtt_engine::sim::broker {

struct BrokerSubscription {
    std::optional<std::uint32_t> id;
    bool no_local = false;
    bool retain_as_published = false;
    std::uint8_t qos = 0;  // granted
    std::uint8_t retain_handling = 0;
};

class BrokerSubscriptions {
    using Map = std::map<std::string, BrokerSubscription, std::less<>>;

public:
    // The filters in order; an empty table iterates over nothing.
    Map::const_iterator begin() const {
        const Map* m = table_.find();
        return m ? m->begin() : Map::const_iterator();
    }
    Map::const_iterator end() const {
        const Map* m = table_.find();
        return m ? m->end() : Map::const_iterator();
    }
    std::size_t size() const {
        const Map* m = table_.find();
        return m ? m->size() : 0;
    }
    bool contains(std::string_view filter) const {
        const Map* m = table_.find();
        return m && m->find(filter) != m->end();
    }
    // True when the filter is new to the table.
    bool insert_or_assign(const std::string& filter, BrokerSubscription subscription) {
        return table_.get().insert_or_assign(filter, std::move(subscription)).second;
    }
    // How many were removed: 0 or 1.
    std::size_t erase(std::string_view filter) {
        Map* m = table_.find();
        if (!m) return 0;
        const auto it = m->find(filter);
        if (it == m->end()) return 0;
        m->erase(it);
        table_.release_if_empty();
        return 1;
    }

private:
    OnDemand<Map> table_;
};

}  // namespace mqtt_engine::sim::broker
