// The rows of the trace grid: its eight columns and what each cell of a listed message shows, in
// which colour. The grid widget draws, scrolls and reports clicks; this only fills cells.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::trace {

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
