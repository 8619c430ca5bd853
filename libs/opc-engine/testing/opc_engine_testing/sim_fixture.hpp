// The bench plant on a server's services without a socket, on clocks the test moves: the wall
// clock of values and timestamps and the steady clock of backwashes.
#pragma once

#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <ua/server/service_set.hpp>

#include <memory>

namespace sim_test {

inline std::int64_t wall_ms = 1'700'000'000'000;  // 2023-11-14T22:13:20Z
inline std::int64_t steady_ms = 5'000'000;
inline std::int64_t fake_wall() { return wall_ms; }
inline std::int64_t fake_steady() { return steady_ms; }
inline constexpr opc_engine::sim::SimClock fake_clock{&fake_wall, &fake_steady};

inline opc_core::NodeId plant(const char* id) { return opc_core::NodeId{2, std::string(id)}; }

struct Plant {
    std::shared_ptr<opc_engine::sim::FaultState> faults = std::make_shared<opc_engine::sim::FaultState>();
    std::shared_ptr<opc_engine::sim::alarms::SimAlarms> alarms;
    std::shared_ptr<opc_engine::sim::nodes::PlantNodes> nodes;
    std::shared_ptr<opc_engine::sim::alarms::AlarmNodeManager> alarm_methods;
    std::shared_ptr<ua::server::ServiceSet> services;

    explicit Plant(std::int64_t start_ms = 1'700'000'000'000, std::uint8_t tank_mode = 2) {
        wall_ms = start_ms;
        steady_ms = 5'000'000;
        alarms = opc_engine::sim::alarms::new_alarms(tank_mode, start_ms);
        nodes = std::make_shared<opc_engine::sim::nodes::PlantNodes>(faults, alarms, fake_clock);
        alarm_methods = std::make_shared<opc_engine::sim::alarms::AlarmNodeManager>(alarms, fake_clock);
        services = std::make_shared<ua::server::ServiceSet>(
            ua::server::ServiceConfig{}, "urn:halvex:simulator",
            std::vector<std::shared_ptr<ua::server::NodeManager>>{nodes, alarm_methods});
        alarm_methods->attach(&services->subscriptions());
    }

    opc_engine::sim::nodes::PlantModel& model() const { return *nodes->model(); }
    ua::server::AddressSpace& space() const { return services->address_space(); }
    const opc_core::DataValue& stored(const char* id) const { return space().find(plant(id))->value; }
    void tick(std::int64_t now, bool force = false) const { model().tick(space(), now, force); }
};

}  // namespace sim_test
