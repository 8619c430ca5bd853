// The gateway check of the project's pairs: each published tag compared with its source tag, the
// source's recent values sampled for it, and the verdicts' texts and change check.
#pragma once

#include "fusion/row_texts.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/gateway_pair.hpp>

#include <halvex/compare_values.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvex::fusion::gateway {

// Earlier values of each pair's source, keyed by the source tag's id, oldest first, each timed on
// the monotonic clock (ms): a step of the wall clock neither keeps them nor drops them early.
using SourceHistory = std::unordered_map<std::string, std::vector<halvex::SourceSample>, TextHash, std::equal_to<>>;

// How long a source value counts as one the source held lately, and how often the pump samples.
constexpr std::int64_t history_window_ms = 4000;
constexpr std::int64_t sampling_period_ms = 250;

// The project's tags by id, the first tag of each id, so that a round finds each pair's two tags
// without scanning the tag list. Points into the list it was built from: rebuild it when that changes.
// A table in one block (no node to allocate per tag), as the frame after an edit of the tags builds
// it again.
class TagIndex {
public:
    explicit TagIndex(std::span<const project::ProjectTag> tags);
    // The first tag with this id; none when no tag has it.
    const project::ProjectTag* find(std::string_view id) const;

private:
    // Open addressing, the table a power of two at most half full: each slot an id's hash and its
    // first tag, or none when the slot is empty.
    struct Slot {
        std::size_t hash = 0;
        const project::ProjectTag* tag = nullptr;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// One pair: both tags resolved (none when either id names no tag, its connection is in no plug-in's
// list, or the registry gives no reading), compared with the source's history, all copied.
std::optional<tags::PairCheck> check_pair(const project::ProjectPair& pair, const TagIndex& tags,
                                          const Registry& registry, const SourceHistory& history,
                                          std::int64_t now_ms);

// check_pair into an existing result, whose texts keep their storage; false (the result left
// half-written) when the pair gives none.
bool assign_pair_check(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                       const Registry& registry, const SourceHistory& history, std::int64_t now_ms);

// A round's step for one pair at `now_ms` (wall clock), `sampled_ms` being the same moment on the
// monotonic clock: the source is read once, sampled (as sample_source does) and compared with its
// history so sampled; false as assign_pair_check gives it, after the sample when the source resolved.
bool sample_and_check(tags::PairCheck& check, const project::ProjectPair& pair, const TagIndex& tags,
                      const Registry& registry, SourceHistory& history, std::int64_t now_ms,
                      std::int64_t sampled_ms);

// check_pairs into the results of an earlier run: each result is rewritten in place, so that a run
// over an unchanged project allocates only what the plug-ins' readings do.
void refresh_pair_checks(std::vector<tags::PairCheck>& checks, std::span<const project::ProjectPair> pairs,
                         const TagIndex& tags, const Registry& registry, const SourceHistory& history,
                         std::int64_t now_ms);

// One result per pair whose two tags resolve, in project order; the others are left out silently.
std::vector<tags::PairCheck> check_pairs(std::span<const project::ProjectPair> pairs, const TagIndex& tags,
                                         const Registry& registry, const SourceHistory& history,
                                         std::int64_t now_ms);
std::vector<tags::PairCheck> check_pairs(std::span<const project::ProjectPair> pairs,
                                         std::span<const project::ProjectTag> tags, const Registry& registry,
                                         const SourceHistory& history, std::int64_t now_ms);

// A check as the plug-ins receive it, into an existing row whose texts keep their storage: the pair,
// its comparison, and each end's tag, plug-in and reading.
void assign_pair_row(GatewayPairRow& row, const tags::PairCheck& check, const Registry& registry);

// The checks as the plug-ins receive them (assign_pair_row for each).
std::vector<GatewayPairRow> pair_outcomes(std::span<const tags::PairCheck> checks, const Registry& registry);

// check_pairs as the plug-ins receive it.
std::vector<GatewayPairRow> pair_rows(std::span<const project::ProjectPair> pairs,
                                      std::span<const project::ProjectTag> tags, const Registry& registry,
                                      const SourceHistory& history, std::int64_t now_ms);

// The sentence for a verdict: the disagreement (naming the decoding the published value equals),
// the note of an end without a usable value or "Nothing published lately"; none for a match, for
// values that are not numbers and for a missing source without a note.
std::optional<std::string> verdict_text(const halvex::Outcome& outcome);

// What the pump compares between two rounds: a change of difference or lag alone is no change.
struct VerdictSummary {
    std::string pair;
    std::uint8_t verdict = 0;  // halvex::verdict_number
    std::optional<std::string> text;
    bool operator==(const VerdictSummary&) const = default;
};
void assign_verdict_summary(VerdictSummary& summary, const tags::PairCheck& check);
std::vector<VerdictSummary> verdict_summaries(std::span<const tags::PairCheck> checks);

// One pair's sample at `sampled_ms` (monotonic clock): the first tag with its source id is read, and a
// usable reading (not quality 3, not stale) with a numeric value is appended to that tag's history
// unless it equals the newest sample; then samples older than the window leave. A source without a
// usable reading keeps what it had.
void sample_source(const project::ProjectPair& pair, const TagIndex& tags, const Registry& registry,
                   SourceHistory& history, std::int64_t sampled_ms);
// One sampling round at `sampled_ms`: sample_source for each pair.
void sample_sources(std::span<const project::ProjectPair> pairs, const TagIndex& tags, const Registry& registry,
                    SourceHistory& history, std::int64_t sampled_ms);

}  // namespace halvex::fusion::gateway
