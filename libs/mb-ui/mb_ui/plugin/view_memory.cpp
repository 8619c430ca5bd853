/*
 * Looks up, closes and drops what each tab has kept; states and hints sit in two maps under the
 * same key and have to be cleared together.
 */
#include <mb_ui/plugin/view_memory.hpp>

#include <mb_ui/map_editor/editor.hpp>

#include <algorithm>

namespace mb_ui::plugin {
namespace {

bool unsaved_map(const ViewState& state, mb_core::Notation notation) {
    const auto* map = std::get_if<MapEditorState>(&state);
    return map && map_editor::holds_unsaved_edits(*map, notation);
}

}  // namespace

const ViewState* ViewMemory::find(const ViewStateKey& key) const {
    const auto it = states_.find(key);
    return it == states_.end() ? nullptr : &it->second;
}

bool ViewMemory::take_hint(const ViewStateKey& key, const std::string& hint) {
    // A tab with no remembered hint always gets true, so its first hint moves the page.
    auto remembered = hints_.find(key);
    if (remembered != hints_.end() && remembered->second == hint) return false;
    hints_[key] = hint;
    return true;
}

void ViewMemory::close(const ViewStateKey& key, mb_core::Notation notation) {
    if (auto it = states_.find(key); it != states_.end()) {
        // Returning here leaves the hint in place along with the state.
        if (unsaved_map(it->second, notation)) return;
        states_.erase(it);
    }
    hints_.erase(key);
}

bool ViewMemory::has_unsaved_edits(mb_core::Notation notation) const {
    return std::any_of(states_.begin(), states_.end(), [&](const auto& entry) { return unsaved_map(entry.second, notation); });
}

// Unlike `close`, this drops a map editor even with unsaved edits.
void ViewMemory::forget(const ViewStateKey& key) {
    states_.erase(key);
    hints_.erase(key);
}

void ViewMemory::forget_of(std::string_view connection) {
    // The key's connection is optional and an empty one never equals a name, so tabs without a
    // connection stay.
    const auto of_connection = [&](const auto& entry) { return entry.first.first == connection; };
    std::erase_if(states_, of_connection);
    std::erase_if(hints_, of_connection);
}

}  // namespace mb_ui::plugin
