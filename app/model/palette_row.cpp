#include "model/palette_row.hpp"

#include "app_helpers/colour.hpp"

#include <hvx_core/unicode_text.hpp>

#include <deque>
#include <mutex>
#include <unordered_set>

namespace halvex {

std::string_view intern(std::string_view text) {
    // A deque never moves its elements, so views of the stored texts stay valid while it grows. Both
    // live until the process ends, also through static destruction.
    static std::mutex mutex;
    static auto* stored = new std::deque<std::string>();
    static auto* index = new std::unordered_set<std::string_view>();
    std::lock_guard lock(mutex);
    if (auto found = index->find(text); found != index->end()) return *found;
    return *index->insert(stored->emplace_back(text)).first;
}

PaletteRow palette_row(const Registry& registry, const ProtocolAction& action) {
    PaletteRow row;
    row.group = intern(action.section);
    row.glyph = action.icon;
    row.title = action.title;
    row.subtitle = action.detail;
    row.search = hvx_core::unicode::lower(action.title);
    row.title_len = row.search.size();
    row.search += ' ';
    row.search += hvx_core::unicode::lower(action.detail);
    if (action.shortcut) row.shortcut = intern(*action.shortcut);
    if (action.connection && registry.index_of_connection(*action.connection))
        if (const ConnectionSummary* summary = registry.summary(*action.connection))
            row.swatch = parse_hex_colour(summary->color);
    row.title_flag = action.mono;
    return row;
}

}  // namespace halvex
