// The request the history view's row stands for when the user starts a read: the node typed, the
// range of a preset or of two UTC texts (a processed read of a preset range cut to whole
// intervals) and, for a processed read, the aggregate and the interval chosen. A failure is the
// sentence the "Cannot read yet." notice shows.
//
// The UTC times the history view's range is typed in: "2026-10-13", "2026-10-13 14:30",
// "2026-10-13T14:30:05.250Z", as Unix milliseconds. None for a text that is no valid UTC time; the
// history view words the message.
//
// The NodeId the history view, the add-items dialog and the go-to dialog ask for, typed as text:
// "ns=2;s=Tag" and "i=2258" stand for themselves, "nsu=<uri>;s=Tag" is resolved against the
// server's namespace array. A failure is the sentence the field shows.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <opc_engine/engine/requests.hpp>

#include <hvx_core/result.hpp>

#include <opc_core/node_id.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::history {

struct AggregateChoice {
    std::string_view name;
    std::uint32_t node_id;  // the aggregate function's numeric NodeId in namespace 0
    opc_engine::engine::Aggregate aggregate;
};
inline constexpr std::array<AggregateChoice, 6> aggregates{{
    {"Average", 2342, opc_engine::engine::Aggregate::Average},
    {"Minimum", 2346, opc_engine::engine::Aggregate::Minimum},
    {"Maximum", 2347, opc_engine::engine::Aggregate::Maximum},
    {"Interpolative", 2341, opc_engine::engine::Aggregate::Interpolative},
    {"Count", 2352, opc_engine::engine::Aggregate::Count},
    {"TimeAverage", 2343, opc_engine::engine::Aggregate::TimeAverage},
}};
// The choice an aggregate index stands for; an index past the table is the last.
const AggregateChoice& aggregate_choice(std::uint8_t index);

struct IntervalChoice {
    std::string_view name;
    std::int64_t ms;
};
inline constexpr std::array<IntervalChoice, 3> intervals{{{"5 min", 300'000}, {"15 min", 900'000}, {"1 h", 3'600'000}}};
// An index past the table is the last, 1 h.
const IntervalChoice& interval_choice(std::uint8_t index);

inline constexpr std::array<std::string_view, 4> range_presets{"last 1 h", "last 8 h", "today", "custom…"};
inline constexpr std::uint8_t custom_range = 3;
inline constexpr std::uint32_t values_per_page = 1000;

// Unix milliseconds as DateTime ticks, saturating at both ends instead of overflowing.
std::int64_t ticks_of_unix_ms(std::int64_t unix_ms);
// DateTime ticks as Unix milliseconds, rounded towards the past.
std::int64_t unix_ms_of_ticks(std::int64_t ticks);

// `now_ms` is the caller's clock in Unix milliseconds.
hvx_core::Result<opc_ui::history::HistoryRequest> build_request(const history::HistoryForm& form,
                                                                std::span<const std::string> namespaces,
                                                                std::int64_t now_ms);

std::optional<std::int64_t> parse_utc(std::string_view text);

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces);

}  // namespace opc_ui::history
