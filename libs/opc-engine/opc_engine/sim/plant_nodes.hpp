// The bench server's water-plant address space and the node manager that serves it: the plant
// namespace and the Devices (DI) namespace, the equipment types, folders and objects, one
// variable per plant signal with its properties, the pump and filter methods, the alarm
// condition objects, and the writes and method calls clients send to them; on a read-only bench
// an anonymous session's writes and calls are refused.
#pragma once

#include <opc_engine/sim/access.hpp>
#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/plant_model.hpp>

#include <ua/server/node_manager.hpp>

#include <memory>

namespace opc_engine::sim::nodes {

inline constexpr const char* plant_namespace_uri = "urn:halvex:sim:water-plant";
inline constexpr const char* di_namespace_uri = "http://opcfoundation.org/UA/DI/";

// Inserts `node` below `parent` with a reference of `reference_type` (none when the parent is
// null), noting it in the model's tally; a node the address space refuses is logged and skipped.
bool insert_node(PlantModel& model, ua::server::AddressSpace& space, ua::server::Node node,
                 const opc_core::NodeId& parent, std::uint32_t reference_type);

// Builds the plant into `space` and gives its model, started at the wall clock's now.
std::unique_ptr<PlantModel> build_address_space(ua::server::AddressSpace& space,
                                                std::shared_ptr<const FaultState> faults,
                                                const alarms::SimAlarms& alarm_state, SimClock clock = {});

class PlantNodes : public ua::server::NodeManager {
public:
    PlantNodes(std::shared_ptr<const FaultState> faults, std::shared_ptr<alarms::SimAlarms> alarm_state,
               SimClock clock = {}, BenchAccess access = {});

    std::string_view name() const override { return "halvex-sim"; }
    void init(ua::server::AddressSpace& space) override;
    bool owns_node(const opc_core::NodeId& node) const override;
    std::vector<std::uint32_t> write(const ua::server::RequestContext& context, ua::server::AddressSpace& space,
                                     std::span<const ua::wire::WriteValue> items) override;
    std::vector<ua::wire::CallMethodResult> call(const ua::server::RequestContext& context,
                                                 ua::server::AddressSpace& space,
                                                 std::span<const ua::wire::CallMethodRequest> items) override;
    // The raw history of the historizing signals (plant_history.cpp).
    ua::wire::HistoryReadResult history_read(const ua::server::RequestContext& context, ua::server::AddressSpace& space,
                                             const ua::wire::ReadRawModifiedDetails& details,
                                             const ua::wire::HistoryReadValueId& item,
                                             ua::wire::TimestampsToReturn timestamps) override;

    // Built by `init`; null before.
    PlantModel* model() const { return model_.get(); }
    std::uint16_t plant_namespace() const { return plant_ns_; }

private:
    ua::wire::CallMethodResult call_one(const ua::wire::CallMethodRequest& item, std::vector<Update>& updates);

    std::shared_ptr<const FaultState> faults_;
    std::shared_ptr<alarms::SimAlarms> alarms_;
    SimClock clock_;
    BenchAccess access_;
    std::unique_ptr<PlantModel> model_;
    std::uint16_t plant_ns_ = 0;
    std::uint16_t di_ns_ = 0;
};

}  // namespace opc_engine::sim::nodes
