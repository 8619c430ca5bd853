// The trace list: every OPC UA message of one connection's session or of one loaded recording,
// newest first, under a toolbar that filters and pauses it and a status line, with the selected
// message explained in the inspector docked beside or below. It reads and updates its store and
// queues the copies and decoder requests for the dispatcher; it never talks to the engine. Its
// grid has eight columns, and each cell of a listed message says what it shows in which colour.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// The view state of one view of the store, made with its defaults when missing.
TraceViewState& view_state(TraceStore& store, std::optional<opc_engine::SubId> subscription);

// What a view lists: its filters, and a subscription view's subscription.
ListKey list_key(const TraceViewState& state, std::optional<opc_engine::SubId> subscription);

// Selects the newest listed message when nothing kept is selected; another selection clears the
// selected field.
void settle_selection(const TraceStore& store, TraceViewState& state, const std::vector<std::uint64_t>& list);

// The entry before (up, the newer message) or after (down) the selected one; none at the ends or
// when the selected message is not listed.
std::optional<std::uint64_t> neighbour(const std::vector<std::uint64_t>& list, std::optional<std::uint64_t> selected, bool up);

// Draws the page; `salt` makes the widget ids "trace-grid" and "trace-inspector" unique per store.
void show(tessel_ui::Ui& ui, std::vector<action::UiAction>& actions, std::string_view salt, TraceStore& store,
          std::optional<opc_engine::SubId> subscription);

// The rows of the trace grid: its eight columns and what each cell of a listed message shows, in
// which colour. The grid widget draws, scrolls and reports clicks; this only fills cells.
enum class TraceColumn : std::uint8_t { Time, Direction, Service, Handle, Summary, Bytes, Ms, Status };

// time 114, direction 22, service 140, handle 62 right, summary 140 growing, bytes 58 right,
// ms 44 right, status 156.
std::span<const tessel_ui::widgets::GridColumn> trace_columns();

// The cell of the `position`-th entry of `list` in `column`; empty past the list's end, for a row
// no longer kept, or when its summary cannot be made.
tessel_ui::widgets::grid::GridCell cell_text(std::span<const std::uint64_t> list, TraceStore& store,
                                             const tessel_ui::theme::Colours& colours, std::size_t position,
                                             TraceColumn column);

// Milliseconds since the Unix epoch: 0 before it, saturating far after it.
std::int64_t unix_ms(const opc_engine::WallTime& wall);

// "Read" of "ReadRequest", "Publish" of "PublishResponse"; "Unknown" without a name.
std::string_view service_stem(std::optional<std::string_view> service);

// A duration in ms with one decimal below 10 and none from 10 on: 0.4, 10.0 (9.96), 10 (10.4).
std::string duration_number(double ms);

}  // namespace opc_ui::trace
