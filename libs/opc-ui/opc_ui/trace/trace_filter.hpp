// What the trace list shows of its store: the per-group counts of its toolbar and the filtered
// list of sequence numbers, each rebuilt only when the store's version or the filter moved. The
// filter groups go by the start of a traced message's service name.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// 0 Publish, 1 Read / Write, 2 Browse / Call, 3 anything else (also no name). Case-sensitive.
std::uint8_t service_group(std::optional<std::string_view> service);

// The rows that pass the pause and group filters, newest first.
std::vector<std::uint64_t> filtered_rows(const TraceStore& store, const ListKey& key);

// The list for `key`: the cached one when it was made for the same filter at the current version,
// else rebuilt (subscription and Problems only read the rows' summaries) and cached.
SeqList filtered_list(TraceStore& store, const ListKey& key);

// Publish, Read / Write and Browse / Call messages among the kept rows (before `cutoff` while
// paused); the subscription filter and Problems only do not change them.
std::array<std::uint64_t, 3> group_counts(TraceStore& store, bool paused, std::uint64_t cutoff);

}  // namespace opc_ui::trace
