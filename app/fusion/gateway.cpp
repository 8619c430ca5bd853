/*
 * Turns project pairs into comparison results and those results into plug-in rows, sentences and
 * summaries. check_into does the work for one pair: it finds both tags through a TagIndex, has the
 * registry fill in their readings, and compares them with the source's recent samples. The caller
 * owns the SourceHistory; sample_source and sample_and_check add to it, while the plain checks
 * read it. Rows and summaries are derived from finished PairChecks, so they describe the readings
 * taken at the check and do not read the tags again.
 */
#include "fusion/gateway.hpp"

#include "fusion/value_text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace halvex::fusion::gateway {
namespace {

// The result points into the given reading and is valid no longer than that. Null stands for a
// result that holds no Reading, an Idle one or a stale one.
const Reading* usable_reading(const TagReading& reading) {
    const Reading* r = std::get_if<Reading>(&reading);
    return r && r->quality != halvex::Quality::Idle && !r->stale ? r : nullptr;
}

// Appends a usable, numeric source reading to the tag's history, timed `sampled_ms`, and lets the
// samples older than the window leave.
void sample_reading(const std::string& tag_id, const TagReading& result, SourceHistory& history,
                    std::int64_t sampled_ms) {
    // A stale value is not what the source holds now: stamped with this round's time it would
    // pass for a recent value for the whole window.
    const Reading* reading = usable_reading(result);
    if (!reading) return;
    auto found = history.find(tag_id);
    if (found == history.end()) found = history.emplace(tag_id, std::vector<halvex::SourceSample>{}).first;
    auto& queue = found->second;
    // A usable reading without a number adds no sample, but the pruning below still runs. A
    // repeated value keeps the time of its first sample.
    if (const std::optional<double> value = halvex::number_of(reading->value)) {
        // NaN never equals itself, so a NaN always counts as a new value.
        if (queue.empty() || !(queue.back().value == *value))
            queue.push_back(halvex::SourceSample{reading->decodings, sampled_ms, *value});
    }
    // Samples are appended in time order, so the first one inside the window begins the part to
    // keep. At 10000 a sample from 6000 stays, since the difference is exactly 4000, and one from
    // 5999 leaves.
    const auto kept = std::find_if(queue.begin(), queue.end(), [&](const halvex::SourceSample& s) {
        return sampled_ms - s.at <= history_window_ms;
    });
    queue.erase(queue.begin(), kept);
}

// A template because the two missing outcomes are separate types that both carry a detail. The
// outcome's own note wins over the fallback.
template <class Missing>
std::optional<std::string> note_or(const Missing& missing, std::optional<std::string_view> fallback) {
    if (missing.detail) return missing.detail;
    if (fallback) return std::string(*fallback);
    return std::nullopt;
}

}  // namespace

// The size is the smallest power of two that is at least twice the tag count: 3 tags give 8 slots
// and mask 7. An empty list still gets one empty slot, so find has something to stop at.
TagIndex::TagIndex(std::span<const project::ProjectTag> tags) {
    std::size_t size = 1;
    while (size < 2 * tags.size()) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (const project::ProjectTag& tag : tags) {
        const std::size_t hash = TextHash{}(tag.id);
        // Linear probing: a taken slot passes the search to the next one, and the mask wraps it,
        // from slot 7 to slot 0 in a table of 8.
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (!slot.tag) {
                slot = Slot{hash, &tag};
                break;
            }
            // Comparing hashes first spares most text comparisons; the ids must still be compared,
            // as different ids can share a hash.
            if (slot.hash == hash && slot.tag->id == tag.id) break;  // the first tag of an id stays
        }
    }
}

// Walks the same slots in the same order as the constructor. Since nothing is ever removed from
// the table, the first empty slot proves that the id is absent.
const project::ProjectTag* TagIndex::find(std::string_view id) const {
    const std::size_t hash = TextHash{}(id);
    // At most half full: an empty slot ends every search.
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (!slot.tag) return nullptr;
        if (slot.hash == hash && slot.tag->id == id) return slot.tag;
    }
}

namespace {

// assign_pair_check, with the source's reading sampled into `sampled` at `sampled_ms` first when it
// is given.
bool check_into(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                const Registry& registry, const SourceHistory& history, SourceHistory* sampled,
                std::int64_t sampled_ms, std::int64_t now_ms) {
    const project::ProjectTag* source_tag = tags.find(pair.source);
    if (!source_tag || !registry::assign_tag_detail(check.source, *source_tag, registry)) return false;
    // Sampling comes before the history lookup below, so the comparison already sees this round's
    // value. It also comes before the published tag is resolved, so a failure there does not cost
    // the source its sample.
    if (sampled) sample_reading(source_tag->id, check.source.reading, *sampled, sampled_ms);
    const project::ProjectTag* published_tag = tags.find(pair.published);
    if (!published_tag || !registry::assign_tag_detail(check.published, *published_tag, registry)) return false;

    // A reading is compared where it stands; only "not connected" needs a reading made for it.
    const Reading* source = std::get_if<Reading>(&check.source.reading);
    const Reading* published = std::get_if<Reading>(&check.published.reading);
    // Declared out here because source and published may point into them until compare_values has
    // run.
    std::optional<Reading> source_made, published_made;
    if (!source && (source_made = comparable_reading(check.source.reading, now_ms))) source = &*source_made;
    if (!published && (published_made = comparable_reading(check.published.reading, now_ms)))
        published = &*published_made;
    // A view into the history's own vector, empty when the source has no samples yet. The history
    // must not change while it is in use.
    std::span<const halvex::SourceSample> earlier;
    if (auto found = history.find(pair.source); found != history.end()) earlier = found->second;
    // Either pointer may still be null here, when comparable_reading made nothing for that end.
    halvex::Comparison comparison = halvex::compare_values(pair.tolerance, source, published, earlier);

    check.id = pair.id;
    check.label = pair.label;
    check.delta = comparison.delta;
    check.lag = comparison.age;
    check.status = tags::PairStatus(halvex::verdict_number(comparison.outcome));
    // The check may be a reused one, so without the clear it would keep the decodings of an
    // earlier result.
    if (const Reading* r = std::get_if<Reading>(&check.source.reading)) check.source_decodings = r->decodings;
    else check.source_decodings.clear();
    check.tolerance = pair.tolerance;
    check.source_id = pair.source;
    check.published_id = pair.published;
    check.via = pair.via;
    // Moved last, because the status above is computed from the outcome.
    check.outcome = std::move(comparison.outcome);
    return true;
}

}  // namespace

bool assign_pair_check(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                       const Registry& registry, const SourceHistory& history, std::int64_t now_ms) {
    // Without a history to sample into, the sample time of 0 is never read.
    return check_into(check, pair, tags, registry, history, nullptr, 0, now_ms);
}

bool sample_and_check(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                      const Registry& registry, SourceHistory& history, std::int64_t now_ms,
                      std::int64_t sampled_ms) {
    // The same map is passed twice, once to read and once to write, which is how the new sample
    // reaches the comparison.
    return check_into(check, pair, tags, registry, history, &history, sampled_ms, now_ms);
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
    // Counts the finished results and is also the slot to write next. With three pairs of which
    // the second does not resolve, the third is written to slot 1 and two results remain.
    std::size_t kept = 0;
    for (const auto& pair : pairs) {
        if (kept == checks.size()) checks.emplace_back();
        // A pair that does not resolve leaves its slot to the next pair.
        if (assign_pair_check(checks[kept], pair, tags, registry, history, now_ms)) ++kept;
    }
    // Drops results left from a longer earlier run, and a slot left half-written by a last pair
    // that did not resolve.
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
    // The temporary index lives until the call returns, which is enough because the results hold
    // copies of the tags.
    return check_pairs(pairs, TagIndex(tags), registry, history, now_ms);
}

void assign_pair_row(GatewayPairRow& row, const tags::PairCheck& check, const Registry& registry) {
    // The reading is the one stored in the check, but the plug-in's index is looked up now, so the
    // registry should be the one the check was made with.
    const auto end = [&](ResolvedTag& out, const registry::TagDetail& detail) {
        out.tag = detail.tag;
        out.plugin = registry.index_of_connection(detail.tag.connection);
        out.reading = detail.reading;
    };
    row.tolerance = check.tolerance;
    row.id = check.id;
    row.label = check.label;
    row.source = check.source_id;
    row.published = check.published_id;
    row.via = check.via;
    end(row.source_tag, check.source);
    end(row.published_tag, check.published);
    row.comparison.delta = check.delta;
    row.comparison.age = check.lag;
    row.comparison.outcome = check.outcome;
}

std::vector<GatewayPairRow> pair_outcomes(std::span<const tags::PairCheck> checks, const Registry& registry) {
    std::vector<GatewayPairRow> out(checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) assign_pair_row(out[i], checks[i], registry);
    return out;
}

std::vector<GatewayPairRow> pair_rows(std::span<const project::ProjectPair> pairs,
                                      std::span<const project::ProjectTag> tags, const Registry& registry,
                                      const SourceHistory& history, std::int64_t now_ms) {
    return pair_outcomes(check_pairs(pairs, tags, registry, history, now_ms), registry);
}

// Outcomes not handled here fall through to no text, so a new kind of outcome stays silent until
// it gets a branch.
std::optional<std::string> verdict_text(const halvex::Outcome& outcome) {
    if (const auto* disagree = std::get_if<halvex::outcome::Disagree>(&outcome)) {
        if (!disagree->decoded_as) return "The two ends disagree";
        return ::fmt::format("The published value is the source decoded as {}: the gateway's word order is wrong",
                             *disagree->decoded_as);
    }
    if (const auto* stale = std::get_if<halvex::outcome::PublishedMissing>(&outcome))
        return note_or(*stale, "Nothing published lately");
    // No fallback sentence here: a missing source speaks through its own note or not at all.
    if (const auto* missing = std::get_if<halvex::outcome::SourceMissing>(&outcome))
        return note_or(*missing, std::nullopt);
    return std::nullopt;
}

void assign_verdict_summary(VerdictSummary& summary, const tags::PairCheck& check) {
    summary.pair = check.id;
    summary.verdict = halvex::verdict_number(check.outcome);
    summary.text = verdict_text(check.outcome);
}

std::vector<VerdictSummary> verdict_summaries(std::span<const tags::PairCheck> checks) {
    std::vector<VerdictSummary> out(checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) assign_verdict_summary(out[i], checks[i]);
    return out;
}

// Reads the tag directly, without the detail a check needs. An unknown tag or a registry without a
// reading leaves the history untouched.
void sample_source(const project::ProjectPair& pair, const TagIndex& tags, const Registry& registry,
                   SourceHistory& history, std::int64_t sampled_ms) {
    const project::ProjectTag* tag = tags.find(pair.source);
    if (!tag) return;
    if (const std::optional<TagReading> result = registry.tag_reading(*tag))
        sample_reading(tag->id, *result, history, sampled_ms);
}

// Pairs that share a source read it once per pair; a second equal number in the same round adds no
// sample.
void sample_sources(std::span<const project::ProjectPair> pairs, const TagIndex& tags, const Registry& registry,
                    SourceHistory& history, std::int64_t sampled_ms) {
    for (const auto& pair : pairs) sample_source(pair, tags, registry, history, sampled_ms);
}

}  // namespace halvex::fusion::gateway
