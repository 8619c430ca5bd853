// What a connection's history page asks for and what came back: the query the page leaves, the
// result the history step builds from the engine's pages, and the continuation points that wait to
// be given back to the server.
//
// The history page's state of each connection: the page's own inputs (the node typed, whether the
// page has set the form up) and what it leaves for the history step (a query to start, a next page
// or the end of paging, a CSV export), beside what the step keeps for it (the result, the save
// dialog of an export, the continuation points to give back). A new form is empty and not set up;
// the history page completes it the first time it draws it.
//
// Everything of the history pages that outlives one frame: each connection's form, the releases
// whose answers are still to be let go of, the CSV writes under way and the toasts for the shell.
//
// The shape of a history series as the history page draws it: the value range of the points that
// can be drawn, the runs of points one line joins, and the bands of time where the line stops,
// either because the server stored nothing there (a gap) or because the values there cannot be
// drawn (Bad, or not numbers).
#pragma once

#include <opc_ui/csv/export.hpp>

#include <halvex/file_dialogs.hpp>
#include <halvex/plugin_ctx.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/node_id.hpp>

#include <opc_engine/engine/requests.hpp>
#include <opc_engine/ids.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::history {

// One value a history read returned.
struct HistoryPoint {
    std::int64_t time_ms = 0;  // Unix milliseconds
    bool numeric = false;      // `value` holds a number
    double value = 0;
    std::string text;          // what a value that is not a number shows
    std::uint32_t status = 0;  // Good when the server sent none
    // An Int64 or UInt64 exactly, as a double cannot always hold it.
    std::variant<std::monostate, std::int64_t, std::uint64_t> wide;
    friend bool operator==(const HistoryPoint&, const HistoryPoint&) = default;
};

// A finite number whose status is not Bad: Good and Uncertain points are drawn.
bool drawable(const HistoryPoint& point);

struct HistoryBand {
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;
    bool bad = false;  // false: nothing stored between two drawn points; true: points not drawable
    friend bool operator==(const HistoryBand&, const HistoryBand&) = default;
};

// Points [first, end) joined by one line.
struct PointRun {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const PointRun&, const PointRun&) = default;
};

struct HistoryShape {
    bool plottable = false;  // at least one point is drawable
    double min = 0;          // of the drawable points; meaningless unless plottable
    double max = 0;
    std::vector<PointRun> runs;
    std::vector<HistoryBand> bands;  // by start, then end
    friend bool operator==(const HistoryShape&, const HistoryShape&) = default;
};

// `points` in time order; `interval_ms` is the processing interval of an aggregate read. A raw
// read marks a gap where neighbours lie more than three median spacings apart; an aggregate read
// has one value per interval and so never a gap, and its last bad band lasts one interval longer.
HistoryShape history_shape(std::span<const HistoryPoint> points, std::optional<std::int64_t> interval_ms);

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

// What the history view marks in its table and chart: a point by its index, a gap band by its index.
struct HistorySelection {
    enum class Kind : std::uint8_t { Point, Gap };
    Kind kind = Kind::Point;
    std::size_t index = 0;
    friend bool operator==(const HistorySelection&, const HistorySelection&) = default;
};

// The request row's read: raw values, or an aggregate over intervals.
enum class HistoryMode : std::uint8_t { Raw = 0, Processed = 1 };
// The request row's range; Custom reads the two UTC texts of the form.
enum class RangePreset : std::uint8_t { LastHour = 0, LastEightHours = 1, Today = 2, Custom = 3 };

struct HistoryForm {
    std::string node;     // the NodeId text the page shows; a result for another node stops paging
    bool set_up = false;  // cleared when an action puts a node in

    // The request row's choices, read when a read is started.
    HistoryMode mode = HistoryMode::Raw;
    RangePreset range_preset = RangePreset::LastHour;
    std::uint8_t aggregate = 0;     // into the aggregate table of the request builder
    std::uint8_t interval = 0;      // into its interval table
    std::string from_text;          // the custom range, UTC
    std::string to_text;            // empty: now
    std::optional<std::string> range_error;  // why the last read could not be started
    std::optional<HistorySelection> selection;

    // Set by the page, taken by the history step.
    std::optional<history::HistoryRequest> run;
    bool next_page = false;
    bool stop_paging = false;  // the user is done with the pages left: the server may let go of them
    bool export_csv = false;

    // Kept by the history step.
    std::optional<history::HistoryResult> result;
    std::optional<halvex::files::DialogHandle> export_dialog;
    std::vector<history::HistoryPoint> export_points;  // the result's, as the dialog opened
    std::vector<opc_engine::engine::HistoryCursor> to_release;
    bool shown = false;  // since the first frame its page was open
};

// By connection id, byte for byte.
using HistoryForms = std::map<std::string, HistoryForm, std::less<>>;

// The connection's form, made when it has none.
HistoryForm& history_form(HistoryForms& forms, std::string_view id);

// A continuation point given back. Nobody waits for the answer; it is only let go of in the
// engine's store, so that answers nobody reads do not pile up there.
struct SentRelease {
    opc_engine::RequestId request;
    std::chrono::steady_clock::time_point sent_at;
};

struct HistoryStore {
    history::HistoryForms histories;
    std::vector<SentRelease> releases;
    std::vector<csv::CsvWriteHandle> csv_writes;      // in start order
    std::vector<halvex::request::ShowToast> notices;  // taken by the frame every frame
};

}  // namespace opc_ui::history
