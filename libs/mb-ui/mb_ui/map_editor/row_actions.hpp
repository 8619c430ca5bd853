// The three row actions of a register map (add, duplicate, delete), shared by the toolbar, the
// empty state, the grid's row menu and the editor's shortcuts. They edit the working copy only;
// the file changes when the page saves.
#pragma once

#include <mb_ui/plugin/view_states.hpp>

#include <halvex/plugin_ctx.hpp>

#include <cstdint>
#include <optional>

namespace mb_ui::map_editor {

enum class RowAction : std::uint8_t { Add = 0, Duplicate = 1, Delete = 2 };

// Add places a register after the selected one (or appends a holding uint16 register); duplicate
// and delete act on `row`. Every action that changes the map raises `changes` by one and marks the
// map unsaved; "No free address" and "Register deleted" go to `toast`.
void register_action(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, RowAction action,
                     std::optional<std::size_t> row);

}  // namespace mb_ui::map_editor
