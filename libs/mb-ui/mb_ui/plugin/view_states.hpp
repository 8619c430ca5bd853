// The state each Modbus tab's page keeps from frame to frame, and the routine through which pages,
// commands and explorer operations reach it. Opening the first view of an idle or failed connection
// connects it. Only the fields the plug-in itself sets are here; each page adds its own.
#pragma once

#include <mb_ui/bus/figures.hpp>
#include <mb_ui/plugin/connection_copy.hpp>
#include <mb_ui/views/serial_adapter.hpp>
#include <mb_ui/device/sub_pages.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/recordings/folder.hpp>
#include <mb_ui/scan/rows.hpp>
#include <mb_ui/views/grid_cell.hpp>
#include <mb_ui/views/write_entry.hpp>

#include <mb_engine/frame_record.hpp>
#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>

#include <halvex/plugin_ctx.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mb_ui {
namespace device {
struct PageState;
}
namespace map_editor {
struct MapPageMemory;
}
namespace traffic {
struct TrafficState;
}
}  // namespace mb_ui

namespace mb_ui::plugin {

struct ViewCtx;

struct DeviceViewState {
    std::optional<device::Page> page;  // none: the default
    std::optional<std::size_t> selected;  // the register table's selected row
    std::optional<std::uint16_t> register_address;  // select the register at this address when the table draws
    std::optional<mb_core::RegisterKind> register_kind;  // the table of `register_address`; none: the first that has it
    std::uint8_t unit = 0;
    std::uint8_t write_request = 0;  // taken by the register table on its first frame
    bool block_extra = false;
    std::shared_ptr<device::PageState> device;  // the device page's own state, made on its first frame
    views::device::WriteEntryMemory write_entry;       // the inspector's "new value" fields
};
struct BusViewState {
    views::PortAdapter adapter;  // a serial port's adapter
    bool timeline_last_cycle = false;             // the timeline shows the newest cycle, not the last 2 s
    std::optional<std::uint8_t> selected_unit;    // the unit in the inspector
    std::optional<std::uint8_t> open_unit;        // open this unit's device view after the frame
    // Derived from the live record at the start of each frame.
    bus::ReadPlans read_plan;
    bus::TimeoutTable recent_timeouts;
    std::optional<double> mean_wait_us;
    ConnectionCopy copy;  // what the page draws, taken at the start of each frame
};
struct TrafficViewState {
    std::shared_ptr<traffic::TrafficState> traffic;  // the page's filters and list, made on its first frame
};
// The address-range probe of the scan page: kept per tab, so switching tools keeps what was typed.
struct ProbeViewState {
    std::string block_text = "10";  // the block size as typed
    std::size_t device_index = 0;   // the probed device, in the connection's device list
    std::vector<std::uint8_t> listed_units;  // the device list's units as last drawn: how the probed one is followed
};
// The scan page's two tools.
enum class ScanTool : std::uint8_t { UnitIds, AddressRanges };
struct ScanViewState {
    std::array<std::string, 4> form{"1", "247", "50", "10"};  // from, to, timeout in ms, fourth field
    ScanTool tool = ScanTool::UnitIds;
    views::PortAdapter adapter;  // a serial port's adapter
    // The unit-ID scan. Exceptions count by default here, although a bare scan command leaves
    // them out: a unit that answers with an exception is there, and the user wants to see it.
    std::size_t probe_choice = 0;
    bool exception_counts = true;
    std::optional<std::string> error;  // why the last Start was refused
    std::vector<scan::UnitRow> rows;
    std::optional<std::pair<std::uint64_t, std::size_t>> rows_key;  // (engine version, hits) of `rows`
    // One-shot requests the tab host takes after the frame.
    std::optional<std::uint8_t> open_request;                       // open this unit's device tab
    std::optional<std::pair<std::uint8_t, std::string>> add_request;  // (unit, guessed map file or "")
    ProbeViewState probe;  // the address-range tool
    // What the page draws, taken at the start of each frame: the connection and its scan section.
    ConnectionCopy copy;
    std::optional<mb_engine::model::ScanState> scan;
};
// The simulator page's panes.
enum class SimPane : std::uint8_t { Registers, Faults, Requests };
struct SimulatorViewState {
    SimulatorViewState() = default;  // not an aggregate: g++ 12 fails on this one's brace initialisation
    std::optional<std::size_t> selected;        // the register grid's selected row
    std::optional<views::CellEdit> cell_edit;   // the grid's open cell editor
    std::optional<std::uint64_t> log_seen;      // the frame count the request rows were built for
    std::optional<std::int64_t> time_origin;    // local wall-clock time minus engine time, in µs
    std::array<std::string, 4> fault_texts;     // delay ms, delay %, silence N, bad CRC %
    std::vector<std::size_t> request_rows;      // positions in `log` of the answered requests, newest first
    std::shared_ptr<const std::deque<mb_engine::FrameRecord>> log;  // the frame log the rows were built from
    std::uint8_t fault_focus = 0;               // bit k: fault field k had the keyboard focus last frame
    mb_engine::sim::device::Faults faults;      // the copy the Faults pane edits
    std::optional<mb_engine::sim::device::Faults> seen_faults;  // the engine's record as last seen
    SimPane pane = SimPane::Registers;
    std::string tcp_address;                    // the TCP address field's text, while stopped
    std::optional<std::string> tcp_address_of;  // the saved address the field's text was taken from
    std::optional<std::string_view> tcp_address_problem;  // why the last save was refused
    bool tcp_address_focused = false;           // the field had the keyboard focus last frame
};
struct AddressViewState {
    std::string unit = "1";
    std::string count = "1";
    std::string address = "0";
    std::size_t table = 0;        // holding registers, input registers, coils, discrete inputs
    std::string value_text;       // the value to write; "0" or "1" for a coil
    std::size_t word_order = 0;   // ABCD, CDAB, BADC, DCBA
    std::size_t write_type = 0;   // uint16, int16, uint32, int32, float32
    std::size_t interval = 2;     // polling every 250 ms, 500 ms, 1 s, 2 s, 5 s
    bool polling = false;
    std::optional<std::uint64_t> request_id;  // the last read sent
    double sent_at = 0;                       // when, in seconds of the frame clock
    std::optional<std::uint64_t> shown_id;    // the finished read shown
};
// A cell of the map editor's table being edited, not yet applied.
struct MapCellEdit {
    std::size_t row = 0;
    std::size_t column = 0;
    std::string text;
    bool rejected = false;    // the last commit of `text` was refused
    bool take_focus = false;  // the cell's field asks for the keyboard focus once
    friend bool operator==(const MapCellEdit&, const MapCellEdit&) = default;
};
// The map editor's views of the open map: the table, the JSON text, the differences from the file.
enum class MapPage : std::uint8_t { Table, Json, Differences };
struct MapEditorState {
    std::string file;
    bool unsaved = false;  // edits not yet written; closing the tab keeps the state then
    std::optional<mb_core::Map> map{};      // the open map
    std::optional<std::size_t> selected{};  // the selected row
    std::optional<MapCellEdit> pending_edit{};
    std::uint64_t changes = 0;  // one more for every change of the open map
    MapPage page = MapPage::Table;
    // The maps table's entry the working copy was last taken from or saved to: the base of the
    // unsaved edits, and how the page notices a newer file after a rescan.
    std::shared_ptr<const mb_core::Map> file_version{};
    std::optional<std::size_t> scroll_to{};  // one-shot: bring this row into view
    std::shared_ptr<map_editor::MapPageMemory> memory{};  // the page's caches and file dialog
};
struct RecordingsState {
    std::string focus;  // select the recording of this stem once it is listed; empty: none
    recordings::RecordingsList list;
    // The recording the delete confirmation is open for, by stem and files, so a rescan that moves
    // the list never turns the confirmation onto another recording.
    std::optional<recordings::RecordingEntry> pending_delete;
    bool was_recording = false;
    bool asked = false;        // the page asked for a scan when it opened
    std::uint64_t answer = 0;  // the plug-in's scan answer that `list` was copied from
};

// One per target kind, in the order of `proto::ViewTarget`.
using ViewState = std::variant<DeviceViewState, BusViewState, TrafficViewState, ScanViewState, SimulatorViewState,
                               AddressViewState, MapEditorState, RecordingsState>;

// (connection id or none, target): connection-bound targets with their id, maps and recordings without.
using ViewStateKey = std::pair<std::optional<std::string>, proto::ViewTarget>;
using ViewStates = std::map<ViewStateKey, ViewState>;

// Reads one environment variable; none when unset or not valid UTF-8.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::optional<std::string> process_env(const char* name);

// A new device view of `unit` with the presets of MB_UI_DEVICE_VIEW ("chart", "traffic", "block";
// any other text: the register table), MB_UI_DEVICE_SEL (a row), MB_UI_DEVICE_WRITE (0-255) and
// MB_UI_DEVICE_BLOCK_EXTRA (exactly "1").
DeviceViewState new_device_view(std::uint8_t unit, const EnvLookup& env);
// The first state of a target.
ViewState first_state(const proto::ViewTarget& target, const EnvLookup& env);

// The state of the page, created (and the connection connected, see `connect_on_open`) when absent.
ViewState& view_state(ViewCtx view, std::optional<std::string_view> connection, const proto::ViewTarget& target);
// Queues a connect for a saved connection the engine knows not, or whose link is idle or failed.
void connect_on_open(ViewCtx view, std::string_view connection);

namespace ops {
// Opens the connection's ad-hoc address page: queues its tab, creates (and connects) its state when
// new, and sets its unit text to `unit`, or on a new page to the unit of the first device (1 without).
void open_address_view(ViewCtx view, std::vector<halvex::PluginRequest>& requests, std::string_view connection,
                       std::optional<std::uint8_t> unit);
}  // namespace ops

}  // namespace mb_ui::plugin
