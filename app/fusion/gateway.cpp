#include "fusion/gateway.hpp"

#include "fusion/value_text.hpp"

#include <algorithm>

namespace halvex::fusion::gateway {

std::optional<ResolvedTag> resolve_tag(std::span<const project::ProjectTag> tags, const Registry& registry,
                                       std::string_view tag_id) {
    auto tag = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.id == tag_id; });
    if (tag == tags.end()) return std::nullopt;
    return ResolvedTag{*tag, registry.index_of_connection(tag->connection), registry.tag_reading(*tag)};
}

std::optional<halvex::Reading> reading_at(const ResolvedTag& tag, std::int64_t now_ms) {
    if (!tag.reading) return std::nullopt;
    return comparable_reading(*tag.reading, now_ms);
}

std::vector<GatewayPairRow> pair_rows(std::span<const project::ProjectPair> pairs,
                                      std::span<const project::ProjectTag> tags, const Registry& registry,
                                      const SourceHistory& history, std::int64_t now_ms) {
    std::vector<GatewayPairRow> out;
    for (const auto& pair : pairs) {
        auto source = resolve_tag(tags, registry, pair.source);
        auto published = resolve_tag(tags, registry, pair.published);
        if (!source || !published) continue;
        const auto source_reading = reading_at(*source, now_ms);
        const auto published_reading = reading_at(*published, now_ms);
        std::span<const halvex::SourceSample> earlier;
        if (auto found = history.find(pair.source); found != history.end()) earlier = found->second;
        auto comparison = halvex::compare_values(pair.tolerance, source_reading ? &*source_reading : nullptr,
                                                   published_reading ? &*published_reading : nullptr, earlier);
        out.push_back(GatewayPairRow{pair.tolerance, pair.id, pair.label, pair.source, pair.published, pair.via,
                                     std::move(*source), std::move(*published), std::move(comparison)});
    }
    return out;
}

std::vector<GatewayPairRow> rows_of_plugin(std::span<const GatewayPairRow> rows, std::size_t plugin) {
    std::vector<GatewayPairRow> out;
    for (const auto& row : rows)
        if (row.source_tag.plugin == plugin || row.published_tag.plugin == plugin) out.push_back(row);
    return out;
}

}  // namespace halvex::fusion::gateway
