// The trace list: every OPC UA message of one connection's session or of one loaded recording,
// newest first, under a toolbar that filters and pauses it and a status line, with the selected
// message explained in the inspector docked beside or below. It reads and updates its store and
// queues the copies and decoder requests for the dispatcher; it never talks to the engine. Its
// grid has eight columns, and each cell of a listed message says what it shows in which colour.
//
// The two strips above the grid: the toolbar (service groups, Problems only, Pause and Follow),
// which changes the view state at once, and the status line that counts what is listed and kept
// and tells how the channel is secured. Also how wide one item of a segmented filter control is,
// which the other OPC UA toolbars measure the same way.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid.hpp>

#include <array>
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

// --- The toolbar and the status line

// How the toolbar fits its width: everything labelled; the toggles as glyphs only; and also the
// segmented control compact.
enum class ToolbarFit : std::uint8_t { Full, Glyphs, Compact };

struct ToolbarWidths {
    float seg = 0;       // the segmented control's full width, 0 without one
    float problems = 0;  // the labelled toggles
    float pause = 0;
};

ToolbarFit toolbar_fit(const ToolbarWidths& widths, float available);

void toolbar(tessel_ui::Ui& ui, TraceStore& store, TraceViewState& state, bool has_subscription,
             const std::array<std::uint64_t, 3>& counts);

void status_line(tessel_ui::Ui& ui, const TraceStore& store, const TraceViewState& state,
                 std::optional<opc_engine::SubId> subscription, std::size_t listed);

// How wide one item of a segmented filter control in an OPC UA toolbar is, measured before the
// toolbar chooses its layout: full, or compact with less padding and short labels.
struct FilterItem {
    std::optional<std::string> icon;         // one glyph of the "icons" family
    std::optional<std::string> short_label;  // used when compact
    std::optional<std::string> badge;        // a count or short text after the label
    std::string label;
};

struct ItemLayout {
    tessel_ui::GalleyRef label;
    tessel_ui::GalleyRef badge;  // null without a badge
    float width = 0;
};

// The label at 13 px in the strong text colour and the badge at 13 px in the muted one. Compact:
// 16 px padding instead of 20, and the short label, or no label beside an icon.
ItemLayout item_label_width(tessel_ui::Ui& ui, const FilterItem& item, bool compact, const tessel_ui::theme::Colours& colours);

}  // namespace opc_ui::trace
