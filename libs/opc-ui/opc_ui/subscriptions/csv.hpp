// A subscription's items as a CSV file: one line per item with its name, node, value, unit,
// status and both timestamps, in the subscription's item order. Server-supplied texts are
// neutralised and 64-bit integers written exactly (csv_cells).
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <opc_engine/ids.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::subscriptions {

inline constexpr std::string_view subscription_header =
    "display_name,node_id,value,unit,status,source_timestamp,server_timestamp\n";

struct SubscriptionCsv {
    std::string text;
    std::uint64_t rows = 0;
};

// The items whose handle is in `items` (every item when it is empty), the node in `notation`.
SubscriptionCsv subscription_csv(const live::ConnSnapshot& conn, const items::SubscriptionRow& sub,
                                 std::span<const opc_engine::ItemHandle> items, proto::Notation notation);

// "2024-05-01T08:30:00.250Z" from Unix milliseconds; empty for 0 and for times that cannot be shown.
std::string utc_millis_text(std::int64_t ms);

}  // namespace opc_ui::subscriptions
