// The ad-hoc address page of a Modbus connection: a toolbar that reads any range of any unit
// without a map, once or polling at an interval while the page is shown, the words read in every
// common 16- and 32-bit reading, a write of the first address through the write dialog, and
// "Add to" the unit's register map. A simulator has no master link to read through: its page is
// only a note that says so.
#pragma once

#include <mb_ui/address/model.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <halvex/plugin_ctx.hpp>

#include <mb_core/map.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>

namespace mb_ui::plugin {
struct ViewCtx;
struct ViewSink;
}

namespace mb_ui::address {

void show_address(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::AddressViewState& state, const std::string& connection);

// "Add to {map}": adds the target to the loaded map of that file, saves it and announces the
// outcome as a toast; the map changes only when its file was written.
void add_to_map_file(plugin::ViewCtx& view, const std::string& map_file, const AddressTarget& target,
                     const plugin::AddressViewState& state);

// Has `map` written as `file` into the maps folder after the frame; once written the engine loads
// it again and `saved_toast` shows. A failed write leaves the loaded map as it was and toasts
// "Could not save the map" with the file and the reason.
void save_map_and_reload(plugin::ViewSink& sink, const std::string& file, mb_core::Map map, halvex::request::ShowToast saved_toast);

// The title of a read: "unit 1 · 2 registers · FC03 0–1 · 13 ms · read 12:34:56".
std::string read_title(const mb_engine::model::RequestEntry& read, mb_core::Notation notation, std::uint64_t now_us,
                       std::int64_t local_now_secs);

// The local date and time as seconds since 1970-01-01 00:00 of the local calendar.
std::int64_t local_now_secs();

}  // namespace mb_ui::address
