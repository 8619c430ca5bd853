// Opening the register write dialog from the plug-in's roads: a view's write request, a command
// text and a project tag write. Opening replaces any open dialog of the plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <halvex/project_records.hpp>

#include <hvx_core/result.hpp>

namespace mb_ui::plugin {
struct ViewCtx;
struct ViewSink;
}  // namespace mb_ui::plugin

namespace mb_ui::writes {

// Opens a fresh write dialog for the unit's map register `register_index`.
void open_write_dialog(plugin::ViewSink& sink, std::string connection, std::uint8_t unit, std::size_t register_index,
                       std::string value_text);

// "write:CONNECTION:UNIT:INDEX[:VALUE]" as a command argument after "write:"; false when it does not
// name a register of a saved connection.
bool open_write_command(plugin::ViewCtx& ctx, std::string_view argument);

// A project tag's write: opens the write dialog on the tag's register, or refuses in one sentence
// that names what stands in the way and what to do about it.
hvx_core::Status open_tag_write(plugin::ViewCtx& view, const halvex::project::ProjectTag& tag);

}  // namespace mb_ui::writes
