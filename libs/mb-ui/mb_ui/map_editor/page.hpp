// The register-map page: what the tab holds (the file's working copy, or a notice when the file is
// gone or does not parse), the header with the view switcher, path, unsaved marker and actions, the
// checks, and the body of the chosen view (the register editor, the JSON text or the comparison).
// Only Save writes the map file (through the view context's sink); it then tells the engine, so connections using the map reload it.
#pragma once

#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/ui.hpp>

namespace mb_ui::map_editor {

struct MapPageMemory;

// The page's memory, made on first use.
MapPageMemory& memory_of(plugin::MapEditorState& doc);

// Draws the whole page of `doc` for one frame.
void show_map_page(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::MapEditorState& doc);

// Takes the working copy from the maps table when the page has none, or has no unsaved edits and
// the table holds a newer file; the open cell and the selection close then. False when there is
// nothing to show (no entry, or a file that does not parse and no working copy).
bool follow_file(const plugin::ViewCtx& view, plugin::MapEditorState& doc);

// Save as the button does: asks first when the map fails its checks or the file changed on disk
// since the working copy was taken, unless `confirmed`.
void save_map(plugin::ViewCtx& view, plugin::MapEditorState& doc, bool confirmed);
// Back to the file's version, dropping the unsaved edits.
void revert_map(plugin::ViewSink& sink, plugin::MapEditorState& doc);

}  // namespace mb_ui::map_editor
