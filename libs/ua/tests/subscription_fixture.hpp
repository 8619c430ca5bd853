// The subscription engine on its own over a small address space, with a clock the tests move:
// a variable (and a slow one), a plant whose tank raises events, helpers to subscribe, monitor,
// publish and read back the answers.
#pragma once

#include <ua/server/namespace_zero.hpp>
#include <ua/server/subscription_engine.hpp>
#include <ua/server/service_config.hpp>
#include <ua/wire/error.hpp>

#include <gtest/gtest.h>

namespace ua_test {

using namespace ua;
using namespace ua::server;
using opc_core::DataValue;
using opc_core::Value;
using opc_core::Variant;

inline constexpr std::uint32_t channel = 7;
inline const NodeId session{1, "session-a"};
inline const NodeId other_session{1, "session-b"};
inline const NodeId variable{1, "Tank.Level"};
inline const NodeId slow_variable{1, "Tank.Slow"};
inline const NodeId plant{1, "Plant"};
inline const NodeId tank{1, "Plant.Tank"};
inline const NodeId pump{1, "Pump"};  // an event source no notifier points to

inline opc_core::ExtensionObject extension(const wire::Message& m) { return wire::to_extension(m); }

// space and now_ms are declared before engine because engine is built from the one and reads the
// other through its two callbacks. Those callbacks hold this, so an Engine has to stay where it
// was built; a copy would go on reading the clock of the old object.
struct Engine {
    std::int64_t now_ms = 0;
    ServerCounters counters;
    AddressSpace space;
    SubscriptionEngine engine;
    std::uint32_t next_request = 1;

    // Both clocks derive from now_ms: the first returns it as it is, the second adds 10'000 units
    // for each millisecond to a base of 1'000'000, so at now_ms = 250 it reads 3'500'000. Neither
    // moves unless now_ms does.
    explicit Engine(SubscriptionLimits limits = {})
        : engine(limits, space, {[this] { return now_ms; }, [this] { return 1'000'000 + now_ms * 10'000; }}) {
        add_namespace_zero(space, ServerFacts{"urn:test", {}, 0, 0, {}}, [] { return std::int64_t{0}; }, counters);
        Node v;
        v.id = variable;
        v.node_class = wire::NodeClass::Variable;
        v.browse_name = {1, std::string("Level")};
        v.value.value = Value(Variant(0.0));
        space.insert(v);
        // The same Node is filled in once and inserted twice: the slow variable keeps the class,
        // browse name and value 0.0 of the first and differs in its id and its minimum sampling
        // interval.
        v.id = slow_variable;
        v.minimum_sampling_interval = 1000;
        space.insert(v);
        for (const NodeId& id : {plant, tank, pump}) {
            Node object;
            object.id = id;
            object.event_notifier = id == plant ? 1 : 0;
            space.insert(object);
        }
        // These two references form the path Server, plant, tank, along which an event of the tank
        // can climb. Pump appears in neither.
        space.add_reference(ns0(id::Server), ns0(id::HasNotifier), plant);
        space.add_reference(plant, ns0(id::HasEventSource), tank);
    }

    // Writes straight into the node and tells the engine nothing, so a change shows when a later
    // tick samples the variable. Two calls without a tick between them leave just the second value
    // to be seen. A status of 0 is stored as no status.
    void set(double value, std::uint32_t status_code = 0) {
        Node* node = space.find(variable);
        node->value.value = Value(Variant(value));
        node->value.status = status_code ? std::optional<std::uint32_t>(status_code) : std::nullopt;
    }
    // Ticks every 10 ms up to `until_ms`.
    void run_to(std::int64_t until_ms) {
        // The clock moves before the tick, and in whole steps: from 0, run_to(25) ticks at 10, 20
        // and 30 and stops at 30. A target already reached gives no tick. Times are absolute, so
        // run_to(7'500) after run_to(7'000) adds 50 ticks.
        while (now_ms < until_ms) {
            now_ms += 10;
            engine.tick();
        }
    }

    std::uint32_t subscribe(double interval = 250, std::uint32_t keep_alive = 10, std::uint32_t lifetime = 30,
                            const NodeId& owner = session) {
        wire::CreateSubscriptionRequest r;
        r.requested_publishing_interval = interval;
        r.requested_max_keep_alive_count = keep_alive;
        r.requested_lifetime_count = lifetime;
        return engine.create_subscription(owner, r).subscription_id;
    }
    // Asks in the name of session, even for a subscription that subscribe made for another owner.
    // A failed call is recorded and gives a default result; a refused item is no failure here and
    // shows in the result's status_code.
    wire::MonitoredItemCreateResult monitor(std::uint32_t sub, wire::MonitoredItemCreateRequest item) {
        wire::CreateMonitoredItemsRequest r;
        r.subscription_id = sub;
        r.items_to_create = {std::move(item)};
        auto response = engine.create_monitored_items(session, r);
        EXPECT_TRUE(response);
        return response ? response->results.at(0) : wire::MonitoredItemCreateResult{};
    }
    wire::MonitoredItemCreateResult monitor_value(std::uint32_t sub, double sampling, std::uint32_t queue,
                                                  bool discard_oldest = true, const NodeId& node = variable) {
        wire::MonitoredItemCreateRequest item;
        item.item_to_monitor.node_id = node;
        item.item_to_monitor.attribute_id = attribute::Value;
        // The order is client handle, sampling interval, filter, queue size, discard oldest. Items
        // made here share handle 1, so their values cannot be told apart by handle.
        item.requested_parameters = {1, sampling, {}, queue, discard_oldest};
        return monitor(sub, item);
    }
    void publish(std::vector<wire::SubscriptionAcknowledgement> acks = {}, const NodeId& who = session,
                 std::uint32_t on = channel) {
        wire::PublishRequest r;
        r.request_header.request_handle = next_request;
        r.subscription_acknowledgements = std::move(acks);
        // An empty return is what a queued request gives; its answer is collected later with
        // responses(). Handle and request id are equal, since the handle was read above before
        // this call raises the counter.
        EXPECT_FALSE(engine.publish(who, on, next_request++, r).has_value());
    }
    std::vector<wire::PublishResponse> responses(std::uint32_t on = channel) {
        bool close = false;
        std::vector<wire::PublishResponse> out;
        for (auto& answer : engine.take_outgoing(on, close)) {
            auto* response = std::get_if<wire::PublishResponse>(&answer.message);
            EXPECT_TRUE(response) << "a fault";
            if (response) out.push_back(std::move(*response));
        }
        return out;
    }
};

// Notifications of other kinds are skipped, so a keep-alive or a message of events gives an empty
// list.
inline std::vector<DataValue> values_of(const wire::NotificationMessage& m) {
    std::vector<DataValue> out;
    for (const auto& data : m.notification_data)
        if (auto changes = wire::from_extension_as<wire::DataChangeNotification>(data))
            for (auto& item : changes->monitored_items) out.push_back(item.value);
    return out;
}

// Needs a present scalar of type double; another type makes std::get throw.
inline double number(const DataValue& v) { return std::get<double>(*v.value->scalar()); }

// Select clauses and where clauses as a client builds them.
inline wire::SimpleAttributeOperand field(std::uint32_t type, std::vector<const char*> path,
                                   std::uint32_t attribute_id = attribute::Value) {
    wire::SimpleAttributeOperand op;
    op.type_definition_id = ns0(type);
    for (const char* name : path) op.browse_path.push_back({0, std::string(name)});
    op.attribute_id = attribute_id;
    return op;
}
inline opc_core::ExtensionObject literal(Value v) { return extension(wire::LiteralOperand{std::move(v)}); }
inline opc_core::ExtensionObject element(std::uint32_t index) { return extension(wire::ElementOperand{index}); }

inline wire::MonitoredItemCreateRequest event_item(const NodeId& notifier, wire::EventFilter filter, std::uint32_t handle = 5) {
    wire::MonitoredItemCreateRequest item;
    item.item_to_monitor.node_id = notifier;
    item.item_to_monitor.attribute_id = attribute::EventNotifier;
    item.requested_parameters = {handle, 0, extension(filter), 0, true};
    return item;
}

// Gives one inner list for each event, in the order of arrival, its fields in the order of the
// filter's select clauses.
inline std::vector<std::vector<Value>> events_of(const std::vector<wire::PublishResponse>& responses) {
    std::vector<std::vector<Value>> out;
    for (const auto& r : responses)
        for (const auto& data : r.notification_message.notification_data)
            if (auto list = wire::from_extension_as<wire::EventNotificationList>(data))
                for (auto& e : list->events) out.push_back(e.event_fields);
    return out;
}

}  // namespace ua_test
