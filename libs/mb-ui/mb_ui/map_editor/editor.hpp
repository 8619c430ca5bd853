// The register-map editor: the 13-column grid of the working copy's registers with in-place cell
// editing, option menus and a row menu, and beside it (below it in a narrow window) the detail
// pane with the connections that use the map and the fields of the selected register.
#pragma once

#include <mb_ui/map_editor/commit_rules.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>

namespace mb_ui::map_editor {

// Applies a committed cell text the way the editor does: a refusal keeps the cell open on the
// text, marked rejected, and says why in the "Not applied" toast; a change raises `changes` and
// marks the map unsaved; a commit that changes nothing is no edit.
void apply_commit(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, std::size_t row, Column column,
                  const std::string& text, mb_core::Notation notation);
// Commits the text of the cell being edited as Enter does (`apply_commit`), so that a save right
// after holds it. False when the commit was refused and the cell stays open; true with no cell open.
bool commit_open_edit(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, mb_core::Notation notation);
// Whether the map holds edits not yet written: the unsaved flag, or a cell open on a text other
// than its register's (typed, and not committed because the cell has not lost the focus yet).
bool holds_unsaved_edits(const plugin::MapEditorState& doc, mb_core::Notation notation);

void editor(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::MapEditorState& doc);

}  // namespace mb_ui::map_editor
