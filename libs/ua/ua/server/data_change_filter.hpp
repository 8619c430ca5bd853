// The data-change filter of a data item: which changes of a sample report (status only; status
// or value; status, value or source timestamp), and the deadband within which a numeric value
// change is no change, given as an absolute band or as a percentage of the variable's EURange.
#pragma once

#include <ua/server/address_space.hpp>

#include <cstdint>
#include <optional>

namespace ua::server {

struct DataFilter {
    wire::DataChangeTrigger trigger = wire::DataChangeTrigger::StatusValue;
    // The absolute band a value change must exceed; none for no deadband.
    std::optional<double> deadband;
};

struct CheckedDataFilter {
    std::uint32_t status = 0;  // Good, or why the item is refused
    DataFilter filter;
};

// Whether a MonitoringParameters.filter holds anything (a null ExtensionObject is no filter).
bool has_filter(const opc_core::ExtensionObject& filter);

// Checks the filter a data item on `attribute` of `node` asks for (none is the default filter). A
// deadband needs a Value item of a number; a percent band needs the node's EURange property and a
// percentage from 0 to 100.
CheckedDataFilter check_data_change_filter(const AddressSpace& space, const Node& node, std::uint32_t attribute,
                                           const opc_core::ExtensionObject& filter);

// True when `now` is a change to report after `last`, the last value queued (none yet: always).
// A value that stays NaN is no change; arrays compare element by element against the band.
bool reports_change(const DataFilter& filter, const std::optional<opc_core::DataValue>& last,
                    const opc_core::DataValue& now);

}  // namespace ua::server
