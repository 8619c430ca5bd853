/*
 * Names the standard Server nodes to read and turns the answer into ServerNodesFacts.
 * server_node_ids and server_nodes_facts share the same constants and tables, and answers are
 * found by node id, so their order does not matter. Values are looked up through usable, which
 * drops missing and Bad ones, and small converters then check type and range. A node that fails
 * affects just its own fact, and nothing is kept between calls.
 */
#include <opc_ui/server/server_nodes.hpp>

#include <opc_ui/nodes/node_summary.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <opc_core/codec/text/datetime_scale.hpp>

namespace opc_ui::server {

using opc_core::codec::text::unix_ms_of_ticks;
namespace {

namespace shared = opc_engine::engine::shared;

using nodes::is_bad;
using nodes::saturating_int;
using nodes::scalar_number;
using nodes::scalar_of;
using nodes::value_text_of;

// These are numeric identifiers in namespace 0, fixed by the OPC UA standard. A fact drawn from a
// node needs that node in server_node_ids too, or its value is never asked for.
constexpr std::uint32_t state_node = 2259;
constexpr std::uint32_t current_time_node = 2258;
constexpr std::uint32_t start_time_node = 2257;
constexpr std::uint32_t service_level_node = 2267;
constexpr std::uint32_t namespaces_node = 2255;
constexpr std::uint32_t server_array_node = 2254;
constexpr std::uint32_t product_name_node = 2261;
constexpr std::uint32_t product_uri_node = 2262;
constexpr std::uint32_t manufacturer_node = 2263;
constexpr std::uint32_t software_version_node = 2264;
constexpr std::uint32_t build_number_node = 2265;
constexpr std::uint32_t min_sample_rate_node = 2272;
constexpr std::uint32_t diagnostics_flag_node = 2294;

// MaxNodesPerBrowse is read before MaxNodesPerMethodCall.
constexpr OperationLimit limits_table[] = {
    {"MaxNodesPerRead", 11705, {}},          {"MaxNodesPerWrite", 11707, {}},
    {"MaxNodesPerBrowse", 11710, {}},        {"MaxNodesPerMethodCall", 11709, {}},
    {"MaxMonitoredItemsPerCall", 11714, {}}, {"MaxNodesPerHistoryReadData", 12165, {}},
};

// The last number is a starting value; table_facts fills in copies, and this table stays as it is.
// Its order is the order of the facts' diagnostics.
constexpr DiagnosticCounter counters_table[] = {
    {"Sessions", "current", 2277, 0},
    {"Cumulated sessions", "since start", 2278, 0},
    {"Security rejected sessions", "bad certificate or token", 2279, 0},
    {"Session timeouts", "", 2281, 0},
    {"Subscriptions", "current", 2285, 0},
    {"Rejected requests", "", 2288, 0},
};

// The position is the ServerState number, from 0 for Running to 6 for CommunicationFault, so the
// entries must not be reordered.
constexpr std::string_view state_names[] = {"Running", "Failed", "NoConfiguration", "Suspended",
                                            "Shutdown", "Test", "CommunicationFault"};

// The value of the first result for the node; none when there is none or it is Bad (the search
// stops at the first result for the node either way).
const opc_core::DataValue* usable(const std::vector<shared::ReadValue>& values, std::uint32_t node) {
    // The returned pointer leads into `values` and is good just as long as that vector is
    // unchanged.
    const opc_core::NodeId wanted{0, node};
    for (const shared::ReadValue& read : values) {
        if (read.node != wanted) continue;
        // A result without a status counts as Good, as OPC UA leaves the code out in that case.
        return is_bad(read.value.status.value_or(0)) ? nullptr : &read.value;
    }
    return nullptr;
}

std::optional<double> number_of(const std::vector<shared::ReadValue>& values, std::uint32_t node) {
    return scalar_number(usable(values, node));
}

// A number cut towards zero that lies within 0 to 4294967295.
std::optional<std::uint32_t> count_of(std::optional<double> number) {
    // Written as a negated >= so that NaN is refused as well, which a plain < 0 would let through.
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. 12.9 gives 12, -0.5 gives none.
    if (!number || !(*number >= 0) || *number > 4294967295.0) return std::nullopt;
    return static_cast<std::uint32_t>(std::trunc(*number));
}

// An array, another type or zero ticks gives none. Zero ticks would be the year 1601, which OPC UA
// uses for "no time", and would show as centuries of uptime.
std::optional<std::int64_t> unix_ms_of(const opc_core::DataValue* value) {
    const opc_core::Variant* scalar = value && value->value ? value->value->scalar() : nullptr;
    const auto* time = scalar ? std::get_if<opc_core::DateTime>(scalar) : nullptr;
    if (!time || time->ticks == 0) return std::nullopt;
    return unix_ms_of_ticks(time->ticks);
}

// The first entry of the ServerArray is the server's own URI. A null or empty array, an entry of
// another type and a null string each give none.
std::optional<std::string> first_server(const opc_core::DataValue* value) {
    const opc_core::VariantArray* array = value && value->value ? value->value->array() : nullptr;
    if (!array || !array->values || array->values->empty()) return std::nullopt;
    const auto* text = std::get_if<opc_core::NullableString>(&array->values->front());
    return text && *text ? *text : std::nullopt;
}

std::int64_t wall_ms(const opc_engine::WallTime& wall) {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    // Leaves a spare second below the limit so that neither the product nor the added milliseconds
    // overflow. 12 s and 345,678,900 ns give 12345.
    if (wall.seconds > limit / 1000 - 1) return limit;
    return wall.seconds * 1000 + wall.nanos / 1'000'000;
}

double elapsed_ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    // Times given in the wrong order count as no delay, so the round trip is not negative and
    // cannot pull the clock offset the wrong way.
    if (to < from) return 0;
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void state_facts(ServerNodesFacts& facts, std::optional<double> state) {
    // A missing state becomes -1, which lies outside the names and so ends as "Unknown" and not
    // running. State 2 gives "NoConfiguration"; 7 is past the table and also gives "Unknown".
    const std::int64_t value = saturating_int(state.value_or(-1));
    const bool named = state && value >= 0 && value < std::int64_t(std::size(state_names));
    facts.state_name = named ? std::string(state_names[value]) : "Unknown";
    facts.running = state && value == 0;
}

void build_facts(ServerNodesFacts& facts, const std::vector<shared::ReadValue>& values) {
    facts.product_name = value_text_of(usable(values, product_name_node));
    facts.product_uri = value_text_of(usable(values, product_uri_node));
    facts.manufacturer_name = value_text_of(usable(values, manufacturer_node));
    facts.software_version = value_text_of(usable(values, software_version_node));
    facts.build_number = value_text_of(usable(values, build_number_node));
}

// Each loop variable is a copy, since the tables are constant. Every row is added even without a
// value: a limit then stays absent, while a counter shows 0. The rows are appended, so `facts`
// must come in with both lists empty.
void table_facts(ServerNodesFacts& facts, const std::vector<shared::ReadValue>& values) {
    for (OperationLimit limit : limits_table) {
        limit.value = count_of(number_of(values, limit.node));
        facts.operation_limits.push_back(limit);
    }
    for (DiagnosticCounter counter : counters_table) {
        counter.value = count_of(number_of(values, counter.node)).value_or(0);
        facts.diagnostics.push_back(counter);
    }
}

}  // namespace

// Thirteen single nodes, six limits and six counters make the 25. A row added to either table is
// requested without a change here.
std::vector<opc_core::NodeId> server_node_ids() {
    std::vector<opc_core::NodeId> ids;
    for (std::uint32_t n : {state_node, current_time_node, start_time_node, service_level_node, namespaces_node,
                            server_array_node, product_name_node, product_uri_node, manufacturer_node,
                            software_version_node, build_number_node, min_sample_rate_node, diagnostics_flag_node})
        ids.emplace_back(0, n);
    for (const OperationLimit& limit : limits_table) ids.emplace_back(0, limit.node);
    for (const DiagnosticCounter& counter : counters_table) ids.emplace_back(0, counter.node);
    return ids;
}

ServerNodesFacts server_nodes_facts(const std::vector<shared::ReadValue>& values, const AnswerTimes& times) {
    ServerNodesFacts facts;
    // The age of the facts counts from the arrival of the answer, so a slow Read does not use up
    // part of the refresh interval.
    facts.read_at = times.arrived;
    facts.round_trip_ms = elapsed_ms(times.sent, times.arrived);
    state_facts(facts, number_of(values, state_node));
    if (const auto server_ms = unix_ms_of(usable(values, current_time_node))) {
        // The server's time is taken to be half a round trip old on arrival. With 10,000 ms from
        // the server, a round trip of 80 ms and 9,900 ms on our clock, the offset is 10,000 + 40 -
        // 9,900 = 140 ms ahead.
        const std::int64_t half = saturating_int(facts.round_trip_ms / 2);
        facts.clock_offset = *server_ms + half - wall_ms(times.arrived_wall);
    }
    facts.start_time = unix_ms_of(usable(values, start_time_node));
    // Clamped before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to
    // 44.
    if (const auto level = number_of(values, service_level_node))
        facts.service_level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(saturating_int(*level), 0, 255));
    facts.server_uri = first_server(usable(values, server_array_node));
    // Without a boolean answer the flag stays absent, which keeps "not told" apart from "switched
    // off".
    if (const auto* flag = scalar_of<bool>(usable(values, diagnostics_flag_node))) facts.diagnostics_enabled = *flag;
    build_facts(facts, values);
    facts.min_sample_rate = number_of(values, min_sample_rate_node);
    table_facts(facts, values);
    return facts;
}

}  // namespace opc_ui::server
