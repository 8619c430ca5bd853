// The standard nodes every server holds: the folders, the reference, object, variable and data
// types the services and generic clients rely on, and the Server object with the status,
// capability and diagnostics variables clients read for a server page.
#pragma once

#include <ua/server/address_space.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace ua::server {

// What the server says of its own limits (the OperationLimits variables); 0 is unlimited.
struct OperationLimits {
    std::uint32_t max_nodes_per_read = 1000;
    std::uint32_t max_nodes_per_write = 1000;
    std::uint32_t max_nodes_per_method_call = 1000;
    std::uint32_t max_nodes_per_browse = 1000;
    std::uint32_t max_monitored_items_per_call = 1000;
    std::uint32_t max_nodes_per_history_read_data = 1000;
    std::uint32_t max_nodes_per_translate = 1000;
};

// The ServerDiagnosticsSummary counters, kept by the session layer.
struct ServerCounters {
    std::uint32_t current_sessions = 0;
    std::uint32_t cumulated_sessions = 0;
    std::uint32_t security_rejected_sessions = 0;
    std::uint32_t session_timeouts = 0;
    std::uint32_t current_subscriptions = 0;
    std::uint32_t rejected_requests = 0;
};

struct ServerFacts {
    std::string application_uri;
    wire::BuildInfo build_info;
    std::int64_t start_time = 0;  // DateTime ticks
    double min_supported_sample_rate = 0;
    OperationLimits limits;
};

// Adds the namespace-0 nodes; `counters` and `utc_now` are read at every Read and must outlive
// the address space. The server's application URI becomes namespace 1.
void add_namespace_zero(AddressSpace& space, const ServerFacts& facts, std::function<std::int64_t()> utc_now,
                        const ServerCounters& counters);

}  // namespace ua::server
