#include "fusion/gateway.hpp"

#include "fusion/value_text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace halvex::fusion::gateway {
namespace {

const Reading* usable_reading(const TagReading& reading) {
    const Reading* r = std::get_if<Reading>(&reading);
    return r && r->quality != halvex::Quality::Idle && !r->stale ? r : nullptr;
}

template <class Missing>
std::optional<std::string> note_or(const Missing& missing, std::optional<std::string_view> fallback) {
    if (missing.detail) return missing.detail;
    if (fallback) return std::string(*fallback);
    return std::nullopt;
}

}  // namespace

TagIndex::TagIndex(std::span<const project::ProjectTag> tags) {
    by_id_.reserve(tags.size());
    // emplace keeps the first tag of an id.
    for (const auto& tag : tags) by_id_.emplace(tag.id, &tag);
}

const project::ProjectTag* TagIndex::find(std::string_view id) const {
    auto found = by_id_.find(id);
    return found == by_id_.end() ? nullptr : found->second;
}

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

bool assign_pair_check(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                       const Registry& registry, const SourceHistory& history, std::int64_t now_ms) {
    const project::ProjectTag* source_tag = tags.find(pair.source);
    if (!source_tag || !registry::assign_tag_detail(check.source, *source_tag, registry)) return false;
    const project::ProjectTag* published_tag = tags.find(pair.published);
    if (!published_tag || !registry::assign_tag_detail(check.published, *published_tag, registry)) return false;

    // A reading is compared where it stands; only "not connected" needs a reading made for it.
    const Reading* source = std::get_if<Reading>(&check.source.reading);
    const Reading* published = std::get_if<Reading>(&check.published.reading);
    std::optional<Reading> source_made, published_made;
    if (!source && (source_made = comparable_reading(check.source.reading, now_ms))) source = &*source_made;
    if (!published && (published_made = comparable_reading(check.published.reading, now_ms)))
        published = &*published_made;
    std::span<const halvex::SourceSample> earlier;
    if (auto found = history.find(pair.source); found != history.end()) earlier = found->second;
    halvex::Comparison comparison = halvex::compare_values(pair.tolerance, source, published, earlier);

    check.id = pair.id;
    check.label = pair.label;
    check.delta = comparison.delta;
    check.lag = comparison.age;
    check.status = tags::PairStatus(halvex::verdict_number(comparison.outcome));
    if (const Reading* r = std::get_if<Reading>(&check.source.reading)) check.source_decodings = r->decodings;
    else check.source_decodings.clear();
    check.tolerance = pair.tolerance;
    check.source_id = pair.source;
    check.published_id = pair.published;
    check.via = pair.via;
    check.outcome = std::move(comparison.outcome);
    return true;
}

std::optional<tags::PairCheck> check_pair(const project::ProjectPair& pair, const TagIndex& tags,
                                          const Registry& registry, const SourceHistory& history,
                                          std::int64_t now_ms) {
    tags::PairCheck check;
    if (!assign_pair_check(check, pair, tags, registry, history, now_ms)) return std::nullopt;
    return check;
}

void refresh_pair_checks(std::vector<tags::PairCheck>& checks, std::span<const project::ProjectPair> pairs,
                         const TagIndex& tags, const Registry& registry, const SourceHistory& history,
                         std::int64_t now_ms) {
    std::size_t kept = 0;
    for (const auto& pair : pairs) {
        if (kept == checks.size()) checks.emplace_back();
        // A pair that does not resolve leaves its slot to the next pair.
        if (assign_pair_check(checks[kept], pair, tags, registry, history, now_ms)) ++kept;
    }
    checks.resize(kept);
}

std::vector<tags::PairCheck> check_pairs(std::span<const project::ProjectPair> pairs, const TagIndex& tags,
                                         const Registry& registry, const SourceHistory& history,
                                         std::int64_t now_ms) {
    std::vector<tags::PairCheck> out;
    out.reserve(pairs.size());
    refresh_pair_checks(out, pairs, tags, registry, history, now_ms);
    return out;
}

std::vector<tags::PairCheck> check_pairs(std::span<const project::ProjectPair> pairs,
                                         std::span<const project::ProjectTag> tags, const Registry& registry,
                                         const SourceHistory& history, std::int64_t now_ms) {
    return check_pairs(pairs, TagIndex(tags), registry, history, now_ms);
}

std::vector<GatewayPairRow> pair_outcomes(std::span<const tags::PairCheck> checks, const Registry& registry) {
    std::vector<GatewayPairRow> out;
    out.reserve(checks.size());
    auto end = [&](const registry::TagDetail& detail) {
        return ResolvedTag{detail.tag, registry.index_of_connection(detail.tag.connection), detail.reading};
    };
    for (const auto& check : checks)
        out.push_back(GatewayPairRow{check.tolerance, check.id, check.label, check.source_id, check.published_id,
                                     check.via, end(check.source), end(check.published),
                                     halvex::Comparison{check.delta, check.lag, check.outcome}});
    return out;
}

std::vector<GatewayPairRow> pair_rows(std::span<const project::ProjectPair> pairs,
                                      std::span<const project::ProjectTag> tags, const Registry& registry,
                                      const SourceHistory& history, std::int64_t now_ms) {
    return pair_outcomes(check_pairs(pairs, tags, registry, history, now_ms), registry);
}

std::vector<GatewayPairRow> rows_of_plugin(std::span<const GatewayPairRow> rows, std::size_t plugin) {
    std::vector<GatewayPairRow> out;
    for (const auto& row : rows)
        if (row.source_tag.plugin == plugin || row.published_tag.plugin == plugin) out.push_back(row);
    return out;
}

std::optional<std::string> verdict_text(const halvex::Outcome& outcome) {
    if (const auto* disagree = std::get_if<halvex::outcome::Disagree>(&outcome)) {
        if (!disagree->decoded_as) return "The two ends disagree";
        return ::fmt::format("The published value is the source decoded as {}: the gateway's word order is wrong",
                             *disagree->decoded_as);
    }
    if (const auto* stale = std::get_if<halvex::outcome::PublishedMissing>(&outcome))
        return note_or(*stale, "Nothing published lately");
    if (const auto* missing = std::get_if<halvex::outcome::SourceMissing>(&outcome))
        return note_or(*missing, std::nullopt);
    return std::nullopt;
}

std::vector<VerdictSummary> verdict_summaries(std::span<const tags::PairCheck> checks) {
    std::vector<VerdictSummary> out;
    out.reserve(checks.size());
    for (const auto& check : checks)
        out.push_back(VerdictSummary{check.id, halvex::verdict_number(check.outcome), verdict_text(check.outcome)});
    return out;
}

void sample_sources(std::span<const project::ProjectPair> pairs, const TagIndex& tags, const Registry& registry,
                    SourceHistory& history, std::int64_t now_ms) {
    for (const auto& pair : pairs) {
        const project::ProjectTag* tag = tags.find(pair.source);
        if (!tag) continue;
        const std::optional<TagReading> result = registry.tag_reading(*tag);
        // A stale value is not what the source holds now: stamped with this round's time it would
        // pass for a recent value for the whole window.
        const Reading* reading = result ? usable_reading(*result) : nullptr;
        if (!reading) continue;
        auto found = history.find(tag->id);
        if (found == history.end()) found = history.emplace(tag->id, std::vector<halvex::SourceSample>{}).first;
        auto& queue = found->second;
        if (const std::optional<double> value = halvex::number_of(reading->value)) {
            // NaN never equals itself, so a NaN always counts as a new value.
            if (queue.empty() || !(queue.back().value == *value))
                queue.push_back(halvex::SourceSample{reading->decodings, now_ms, *value});
        }
        const auto kept = std::find_if(queue.begin(), queue.end(), [&](const halvex::SourceSample& s) {
            return now_ms - s.at <= history_window_ms;
        });
        queue.erase(queue.begin(), kept);
    }
}

}  // namespace halvex::fusion::gateway
