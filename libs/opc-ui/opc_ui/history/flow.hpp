// The history pages' share of the frame, and the flow that owns their state. Pages closed since
// the last frame are forgotten (their continuation points given back), each page's reads and export
// move on, and the finished CSV writes become toasts. It runs after the snapshot is refreshed, so it
// sees the connections as the views do, and it never waits. The flow owns each connection's form and
// what its reads and exports left; the rest it works on belongs to the plug-in and is handed in by
// reference.
//
// The history reads of one frame: queries the pages asked for go out, the answer to the request in
// flight comes in as a page of points, and continuation points nobody will page on are given back
// to the server. Nothing waits: an answer that has not come is looked for again next frame, until
// the session goes or the time limit passes, and then the page says why it stopped.
//
// A page of history values as the history page shows it: each value as a point, the table's order
// (newest first, a gap line under the point that ends a gap) and the number of decimals that fits
// the range of the values.
//
// A history result exported as CSV: the page's "Export CSV" opens a Save dialog proposing a name
// made from the node, and once the user has chosen the file a worker builds the text of the points
// and writes it; its result comes back as a toast. The window's thread only copies the points.
//
// The CSV file of a history result: a header and one line per point in the order the pages
// brought them, with the time in UTC, the value, the status code and its name. A value the
// server sent as text could be taken for a formula by a spreadsheet and is guarded; numbers the
// program writes stay numbers, 64-bit integers digit for digit.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/state/views.hpp>

#include <halvex/file_chooser.hpp>
#include <halvex/file_dialogs.hpp>
#include <halvex/plugin_ctx.hpp>

#include <hvx_core/repaint.hpp>
#include <hvx_core/thread.hpp>

#include <opc_core/value.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <tessel_ui/context.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::history {

// The reads.

inline constexpr std::string_view no_session = "There is no live session for this server.";
inline constexpr std::string_view session_gone = "The session ended before the server answered the history read.";

// Removes the forms of pages that were open and are no longer, first giving back their
// continuation points; a form whose page was never open stays.
void forget_closed_pages(HistoryStore& store, const live::EngineView& live, std::span<const std::string> open,
                         std::chrono::steady_clock::time_point now);

// One connection's form: starts its query, gives back the continuation point the user is done
// with (paging stopped, or the page now shows another node), asks for its next page, and takes up
// the answer in flight.
void step_reads(history::HistoryForm& form, std::string_view profile, const live::EngineView& live,
                std::chrono::steady_clock::time_point now, std::vector<SentRelease>& releases);

// When the first read in flight is given up if its answer has not come: the frame must run then
// even when nothing else happens. None while no read is in flight.
std::optional<std::chrono::steady_clock::time_point> give_up_time(const HistoryStore& store, const live::EngineView& live);

// Lets go of the answers to releases that came, and stops looking for those that did not come in time.
void settle_releases(std::vector<SentRelease>& releases, const live::EngineView& live,
                     std::chrono::steady_clock::time_point now);

// The point of one returned value, at its source time, else its server time; none without either.
std::optional<HistoryPoint> point_of(const opc_core::DataValue& value);

// Every point from the last to the first, each followed by a gap line when a gap band ends at its
// time (the last such band).
std::vector<HistoryLine> table_lines(std::span<const HistoryPoint> points, const HistoryShape& shape);

// 2 - floor(log10(max - min)) kept within 0 to 4; a flat series shows whole numbers as they are
// and others with 2 decimals, as does a series with nothing to draw.
std::uint8_t shape_decimals(const HistoryShape& shape);

// Adds the page's points to the result, takes its continuation point (the one before is used up:
// the server consumed it with this read) and rebuilds the shape, the table and the decimals.
void apply_page(HistoryResult& result, const opc_engine::engine::shared::HistoryPage& page);

// The CSV export.

// What an export needs of the plug-in: its Save dialog, and the worker and wake-up of the write.
struct ExportHost {
    std::function<halvex::files::DialogHandle(halvex::FileRequest)> open_dialog;
    hvx_core::RepaintHandle repaint;
    hvx_core::DetachedSpawn spawn = hvx_core::spawn_detached;
};

// The dialog "Export CSV" proposing `suggested_csv_name` with the CSV filter.
halvex::FileRequest export_request(std::string_view node_text);

// One form's export: an "Export CSV" of a result with points opens the dialog (one at a time);
// the dialog's answer starts the write of the points the result held when the dialog opened, or
// tells why no dialog could be shown. A cancelled dialog does nothing.
void step_export(history::HistoryForm& form, const ExportHost& host, HistoryStore& store);

// The toasts of the writes that have finished; the others stay.
void poll_exports(HistoryStore& store);

inline constexpr std::string_view csv_header = "source_timestamp,value,status_code,status\n";

// "2026-10-13T14:30:05.250Z"; empty before 1601 or from the year 10000 on.
std::string csv_time(std::int64_t time_ms);

// The whole file.
std::string history_csv(std::span<const HistoryPoint> points);

// "history-2-s-Storage.T301.Level.csv" for ns=2;s=Storage.T301.Level: leading "ns=" dropped,
// anything but ASCII letters, digits, "_" and "." as "-", "node" when nothing is left.
std::string suggested_csv_name(std::string_view node_text);

// The step that runs them, and the flow.

// The connections of the open history pages, in the order of the views.
std::vector<std::string> open_history_pages(const state::ViewsState& views);

// `now` is the frame's time: an answer that does not come is given up by it, never by waiting. The
// answer is when the next frame must run at the latest to give up a read in time.
std::optional<std::chrono::steady_clock::time_point> history_step(history::HistoryStore& store, const live::EngineView& live, std::span<const std::string> open,
                  std::chrono::steady_clock::time_point now, const history::ExportHost& host);

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    live::EngineView live;
    const state::ViewsState& views;  // which history pages are open
    std::vector<halvex::PluginRequest>& app_requests;
    const std::chrono::steady_clock::time_point& frame_time;
    const hvx_core::EnvLookup& env;
    const hvx_core::DetachedSpawn& spawn;
    const dialogs::Wake& wake;
    // Where an export's save dialog opens (the plug-in's file dialogs).
    std::function<dialogs::file::Host()> dialog_host;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // The history pages' forms and what their reads and exports left.
    HistoryStore& store() { return store_; }
    // The frame's turn (`history_step` at the frame's time); its toasts join the frame's requests.
    void step(tessel_ui::Context& toolkit);

private:
    ExportHost export_host() const;

    FlowParts parts_;
    HistoryStore store_;
};

}  // namespace opc_ui::history
