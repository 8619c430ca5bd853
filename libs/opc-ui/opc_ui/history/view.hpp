// The history view of one connection: the request row that starts a read of a node's stored
// history, what the server answered (notices, the count and the request sent), and the values as a
// chart over a table with an inspector beside it. It never talks to the engine: it leaves requests
// and flags in the connection's form for the history step and draws what that step stored.
//
// The history view's line under its request rows once a read exists: how many values or
// intervals were read, the request as it was sent, "Export CSV", and the next page while the server
// holds a continuation point.
//
// The request row: Raw or Processed, the node, the range (with the custom range row under it), the
// aggregate and interval of a processed read, and HistoryRead, which leaves the built request for
// the history step or the reason it could not be built.
//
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
//
// The inspector: the selected point or gap (its time, value, StatusCode and what the historian
// bits say of it), the HistoryRead request exactly as it was sent, the read's result and
// continuation point, and the foot that says in which clock the times are.
//
// The notices above the chart say, in the server's own terms, why a read failed, what a Bad status
// means for this read, that the range held nothing, that more pages wait behind a continuation
// point, where the server stored nothing and how many values are Bad.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/callout.hpp>

#include <hvx_core/result.hpp>

#include <opc_core/node_id.hpp>

#include <opc_engine/engine/requests.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::history {

// The name the chart and the inspector give the series: the node's display name when the
// connection knows it, else the string identifier's last dotted part, else the NodeId's text; a
// processed read names its aggregate first, "Average(Level)".
std::string series_label(const opc_ui::history::HistoryResult& result, const live::ConnSnapshot& conn);

// The unit of the first monitored item watching the node read, empty without one.
std::string unit_of(const live::ConnSnapshot& conn, const opc_core::NodeId& node);

// `now_ms` (Unix milliseconds) is when a read started this frame starts.
void show_at(tessel_ui::Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn,
             std::int64_t now_ms);
// At the system clock.
void show(tessel_ui::Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn);

// "ReadProcessedDetails · Average (i=2342) · 5 min" or
// "ReadRawModifiedDetails · NumValuesPerNode 1000 · ReturnBounds true".
std::string request_description(const opc_ui::history::HistoryResult& result);

// The count of values in the strong colour, then the noun: "1,440 intervals".
void summary_count(tessel_ui::Ui& ui, std::size_t count, std::string_view noun);

// Sets the form's export or next-page flag on a click.
void summary_row(tessel_ui::Ui& ui, history::HistoryForm& form);

// --- The request row

// The NodeId text of the first numeric item the connection's live data subscriptions watch, empty
// when none does: the node a view opened without one reads first.
std::string default_node_text(const live::ConnSnapshot& conn, proto::Notation notation);

// No request waits, no next page is asked and no read is under way.
bool read_allowed(const history::HistoryForm& form);

// Builds the request at `now_ms` and leaves it for the history step, or keeps the reason why not.
void start_read(history::HistoryForm& form, std::span<const std::string> namespaces, std::int64_t now_ms);

// The system clock in Unix milliseconds; 0 before 1970.
std::int64_t now_unix_ms();

// The node field's width for the row's width: what the segments, the selects, the button and the
// margins leave, at least 96 and at most 560. `narrow` is set when the button must give up its label.
float node_field_width(float row_width, float segments_width, float button_width, bool processed, bool& narrow);

// Fills the node on first display and starts its read, then draws the rows and the "Cannot read
// yet." notice.
void request_rows(tessel_ui::Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn, proto::Notation notation,
                  std::int64_t now_ms);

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

// The names of the range presets, in the order of RangePreset.
inline constexpr std::array<std::string_view, 4> range_presets{"last 1 h", "last 8 h", "today", "custom…"};
inline constexpr std::uint32_t values_per_page = 1000;


// `now_ms` is the caller's clock in Unix milliseconds.
hvx_core::Result<opc_ui::history::HistoryRequest> build_request(const history::HistoryForm& form,
                                                                std::span<const std::string> namespaces,
                                                                std::int64_t now_ms);

std::optional<std::int64_t> parse_utc(std::string_view text);

hvx_core::Result<opc_core::NodeId> node_entry(std::string_view text, std::span<const std::string> namespaces);

// --- The inspector

// One piece of an explanation line; `mono` pieces name a bit.
struct ExplainedPiece {
    std::string text;
    bool mono = false;
    friend bool operator==(const ExplainedPiece&, const ExplainedPiece&) = default;
};

// Appends ", " when something was pushed before, the label, and " (explanation)".
void push_explained(bool& pushed, std::string_view label, std::string_view explanation, std::vector<ExplainedPiece>& pieces);

// What the historian bits of `status` say, ending in "."; empty when they say nothing.
std::vector<ExplainedPiece> historian_explanation(std::uint32_t status, const opc_ui::history::HistoryResult& result);

// The request's caption and value rows, in order.
std::vector<std::pair<std::string, std::string>> sent_request_rows(const opc_ui::history::HistoryResult& result);

void inspector_body(tessel_ui::Ui& ui, const std::optional<history::HistorySelection>& selection,
                    const opc_ui::history::HistoryResult& result, std::string_view unit, const tessel_ui::theme::Colours& c);

void inspector_foot(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& c, std::string_view foot);

// --- The read's notices

struct ReadNotice {
    views::CalloutKind kind = views::CalloutKind::Info;
    std::string title;
    std::string body;
    friend bool operator==(const ReadNotice&, const ReadNotice&) = default;
};

// The status name, or the severity word, "_0x" and the code without its info bits.
std::string status_title_name(std::uint32_t status);

// In the order the view shows them.
std::vector<ReadNotice> read_notices(const opc_ui::history::HistoryResult& result);

// The same, worked out again only when the read changed since the last frame: counting the Bad
// values of a million points every frame would cost more than drawing them.
const std::vector<ReadNotice>& kept_notices(tessel_ui::Ui& ui, tessel_ui::Id id, const opc_ui::history::HistoryResult& result);

// The empty state's title and text of a read without values.
struct EmptyBody {
    std::string_view title;
    std::string_view text;
};
EmptyBody empty_body(const opc_ui::history::HistoryResult& result);

}  // namespace opc_ui::history
