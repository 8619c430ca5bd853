/*
 * Answers per-frame questions by asking the registry and its plug-ins anew on each call, with a
 * fallback where an owner or connection is not found.
 */
#include "model/lookups.hpp"

#include <tessel_ui/icons.hpp>

namespace halvex::model {

namespace icons = tessel_ui::icons;

TabTitle tab_title(const Registry& registry, const halvex::TabKey& key, std::string_view project_file_name) {
    // Ownership is decided before the kind, so a key of kind "tags" that carries a target never
    // reaches the project titles below.
    const bool owned_by_plugin = key.target || key.protocol;
    if (owned_by_plugin) {
        if (auto index = registry.index_for_tab(key)) {
            if (auto title = registry.plugin(*index)->tab_title(key)) return std::move(*title);
        }
        return TabTitle{icons::circle, key.kind};
    }
    if (key.kind == "tags") return TabTitle{icons::tag, std::string(project_file_name)};
    if (key.kind == "decoder") return TabTitle{icons::binary, "Decoder"};
    return TabTitle{icons::circle, key.kind};
}

std::optional<ConnectionSummary> active_connection(const Registry& registry, const TabStrip& strip) {
    const Tab* tab = strip.active();
    // The order matters: the target is dereferenced only after the tab and the target are known to
    // exist.
    if (!tab || !tab->key.target || !registry.index_of_connection(*tab->key.target)) return std::nullopt;
    if (const ConnectionSummary* summary = registry.summary(*tab->key.target)) return *summary;
    return std::nullopt;
}

std::size_t problem_count(const Registry& registry) {
    std::size_t count = 0;
    // Warnings from different plug-ins are added up without merging, so two equal rows count
    // twice.
    for (const auto& plugin : registry.plugins())
        for (const auto& row : plugin->problem_rows())
            if (row.level != ProblemLevel::Info) ++count;
    return count;
}

}  // namespace halvex::model
