#include "frame/dialogs/transfer_read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace halvex::frame {

ImportList import_preview(const Registry& registry, const transfer::TransferFile& file) {
    ImportList list;
    list.sites = file.sites;
    for (const transfer::TransferEntry& entry : file.entries) {
        ImportEntry row;
        std::optional<ImportSource> source;
        if (entry.error) {
            row.problem = entry.error;
        } else if (auto index = registry.index_of_kind(*entry.kind); !index) {
            row.problem = fmt::format("{} is not in this build", protocol_name(*entry.kind));
        } else if (auto preview = registry.plugin(*index)->check_import(entry.text); !preview) {
            row.problem = fmt::format("{}: {}", protocol_name(*entry.kind), preview.error());
        } else {
            row.name = preview->name;
            const auto& saved = registry.connections();
            const bool already = std::any_of(saved.begin(), saved.end(), [&](const ConnectionSummary& c) {
                return c.kind == *entry.kind && c.name == preview->name;
            });
            source = ImportSource{*index, *entry.kind, entry.text, preview->summary, preview->note, already};
            if (!already) list.selection.insert(list.entries.size());
        }
        list.entries.push_back(std::move(row));
        list.sources.push_back(std::move(source));
    }
    return list;
}

ImportReport import_selected(const Registry& registry, PluginCtx& ctx, const ImportList& list) {
    ImportReport report;
    // Every id the explorer lists counts as taken, so an import never lands on another protocol's id.
    ImportOptions options;
    for (const ConnectionSummary& c : registry.connections()) options.taken_ids.push_back(c.id);
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ImportEntry& entry = list.entries[i];
        const ImportSource* source = i < list.sources.size() && list.sources[i] ? &*list.sources[i] : nullptr;
        if (!source || !list.selection.contains(i)) {
            ++report.skipped;
            if (entry.problem) report.problems.push_back(*entry.problem);
            continue;
        }
        auto id = registry.plugin(source->plugin)->import_connection(ctx, source->text, options);
        if (!id) {
            report.problems.push_back(fmt::format("{} not saved: {}", entry.name, id.error()));
            ++report.skipped;
            continue;
        }
        options.taken_ids.push_back(*id);
        report.imported.push_back(std::move(*id));
        if (source->note) report.notes.push_back(fmt::format("{}: {}", entry.name, *source->note));
    }
    return report;
}

}  // namespace halvex::frame
