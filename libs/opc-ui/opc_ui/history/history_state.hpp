// What a connection's history page asks for and what came back: the query the page leaves, the
// result the history step builds from the engine's pages, and the continuation points that wait to
// be given back to the server.
#pragma once

#include <opc_ui/history/series.hpp>

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/unicode_text.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::history {

// The node text of a query made from what the page's field holds: the blanks around it are no part
// of the NodeId, so a field that differs from the query's text only in them still shows its node.
inline std::string_view query_node_text(std::string_view typed) { return hvx_core::unicode::trim(typed); }

// A query the page asks to start; the step takes it.
struct HistoryRequest {
    std::string node_text;  // what the user typed, through `query_node_text`
    opc_core::NodeId node;
    opc_engine::engine::HistoryDetails details;
};

struct Failed {
    std::string text;  // the reason the page shows
    friend bool operator==(const Failed&, const Failed&) = default;
};
struct Waiting {
    friend bool operator==(const Waiting&, const Waiting&) = default;
};
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
using HistoryStatus = std::variant<Failed, Waiting, Done>;

// One line of the page's table, newest point first.
struct RowLine {
    std::size_t point = 0;  // into `points`
    friend bool operator==(const RowLine&, const RowLine&) = default;
};
struct GapLine {
    std::size_t band = 0;  // into the shape's bands, a gap (not bad) band
    friend bool operator==(const GapLine&, const GapLine&) = default;
};
using HistoryLine = std::variant<RowLine, GapLine>;

struct InFlight {
    opc_engine::RequestId request;
    std::chrono::steady_clock::time_point sent_at;
};

struct HistoryResult {
    std::uint64_t serial = 0;  // given when its query starts, each query a new one
    HistoryShape shape;
    std::string node_text;
    opc_core::NodeId node;
    opc_engine::engine::HistoryDetails details;
    std::vector<HistoryPoint> points;  // in the order the pages brought them
    std::vector<HistoryLine> lines;
    std::optional<opc_engine::engine::HistoryCursor> cursor;  // none when the server has no more
    HistoryStatus status = Waiting{};
    std::optional<InFlight> in_flight;
    std::uint64_t pages = 0;
    std::uint64_t elapsed_ms = 0;  // from sending the last request to seeing its answer
    std::uint32_t page_status = 0;
    std::uint8_t decimals = 2;  // 0 to 4, with which the page shows values
};

// The processing interval a shape is cut by: an aggregate read's interval in whole milliseconds
// (toward zero, NaN as 0, saturating), none for a raw read.
std::optional<std::int64_t> shape_interval(const opc_engine::engine::HistoryDetails& details);

}  // namespace opc_ui::history
