/*
 * Edits the register list of a map's working copy in memory. register_action drops the pending
 * edit, then hands over to add, duplicate or remove. The two that insert look for a free address
 * before they touch the list, and finish in inserted, which selects the new row. The page's caches
 * key on the change counter, so a list change that did not raise it would leave them stale.
 */
#include <mb_ui/map_editor/row_actions.hpp>

#include <mb_ui/views/placement.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mb_ui::map_editor {
namespace {

using mb_core::RegisterKind;

void no_free_address(std::optional<halvex::request::ShowToast>& toast) {
    toast = halvex::request::ShowToast{"No free address", "Every address of that table is taken", std::string(tessel_ui::icons::x_circle)};
}

void inserted(plugin::MapEditorState& doc, std::size_t at) {
    doc.selected = at;
    doc.scroll_to = at;
    ++doc.changes;
    doc.unsaved = true;
}

void add(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc) {
    auto& regs = doc.map->registers;
    mb_core::Register reg;
    std::uint32_t start = 0;
    // Without a selection that is still in range, the search starts at address 0 and the row is
    // appended.
    std::size_t at = regs.size();
    if (doc.selected && *doc.selected < regs.size()) {
        const auto& anchor = regs[*doc.selected];
        reg.kind = anchor.kind;
        // The search begins just past the selected register: a two-word one at address 10 gives
        // 12.
        start = std::uint32_t(anchor.address) + anchor.word_count();
        at = *doc.selected + 1;
    }
    reg.type = views::bit_table(reg.kind) ? mb_core::ValueType::Bool : mb_core::ValueType::U16;
    const auto address = views::next_free_address(regs, reg.kind, start, 1);
    if (!address) return no_free_address(toast);
    reg.address = *address;
    reg.name = views::unique_register_name(regs, fmt::format("reg_{}", *address));
    regs.insert(regs.begin() + std::ptrdiff_t(at), std::move(reg));
    inserted(doc, at);
}

void duplicate(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, std::size_t row) {
    auto& regs = doc.map->registers;
    if (row >= regs.size()) return;
    const mb_core::Register& source = regs[row];
    const unsigned width = source.word_count();
    const auto address = views::next_free_address(regs, source.kind, std::uint32_t(source.address) + width, width);
    if (!address) return no_free_address(toast);
    // A name that only repeats the address follows the copy to its new one: reg_10 copied to
    // address 12 asks for reg_12. Other names are passed on as the base for a unique one.
    const bool named_after_address = source.name.empty() || source.name == fmt::format("reg_{}", source.address);
    // Copied before the insert, which may reallocate the list and leave `source` dangling.
    mb_core::Register copy = source;
    copy.name = views::unique_register_name(regs, named_after_address ? fmt::format("reg_{}", *address) : source.name);
    copy.address = *address;
    regs.insert(regs.begin() + std::ptrdiff_t(row + 1), std::move(copy));
    inserted(doc, row + 1);
}

void remove(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, std::size_t row) {
    auto& regs = doc.map->registers;
    if (row >= regs.size()) return;
    // Moved out before the erase because the toast still needs its label or name.
    const mb_core::Register gone = std::move(regs[row]);
    regs.erase(regs.begin() + std::ptrdiff_t(row));
    if (regs.empty()) doc.selected.reset();
    else doc.selected = std::min(row, regs.size() - 1);
    toast = halvex::request::ShowToast{"Register deleted",
                         fmt::format("{} \u00B7 Revert brings it back until you save", gone.label.empty() ? gone.name : gone.label),
                         std::string(tessel_ui::icons::trash_2)};
    ++doc.changes;
    doc.unsaved = true;
}

}  // namespace

void register_action(std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc, RowAction action,
                     std::optional<std::size_t> row) {
    if (!doc.map) return;
    doc.pending_edit.reset();
    switch (action) {
        case RowAction::Add: return add(toast, doc);
        case RowAction::Duplicate: if (row) duplicate(toast, doc, *row); return;
        case RowAction::Delete: if (row) remove(toast, doc, *row); return;
    }
}

}  // namespace mb_ui::map_editor
