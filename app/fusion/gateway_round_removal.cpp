// What a delete takes out of the gateway round: the results of the pairs that left the project, and
// of those that named a tag that left it, go from the last whole round and from the round in
// progress, the others staying where they were.
#include "fusion/gateway_round.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace halvex::fusion::gateway {
namespace {

constexpr std::size_t gone = std::numeric_limits<std::size_t>::max();

// One round's results and what it hands on about them.
struct RoundStore {
    std::vector<tags::PairCheck>& checks;
    std::vector<std::size_t>& pairs;  // the pair of each result
    std::vector<VerdictSummary>& summaries;
    std::vector<PairOwners>& owners;
    std::vector<std::vector<GatewayPairRow>>& rows;  // by plug-in
};

// Moves an item to an earlier place of its vector; the one left behind is storage for a later round.
template <class T>
void move_down(std::vector<T>& items, std::size_t to, std::size_t from) {
    if (to != from) items[to] = std::move(items[from]);
}

// Keeps, of the first `count` results of `store`, those whose pair `renumbered` gives a place,
// moved to the front in their order with that place as their pair, and their rows likewise;
// `row_counts` holds each plug-in's rows of them before and after. How many results stay.
std::size_t keep_staying(const RoundStore& store, std::size_t count, std::vector<std::size_t>& row_counts,
                         std::span<const std::size_t> renumbered) {
    std::vector<std::size_t> rows_read(row_counts.size(), 0), rows_kept(row_counts.size(), 0);
    std::size_t kept = 0;
    for (std::size_t result = 0; result < count; ++result) {
        const std::size_t pair = renumbered[store.pairs[result]];
        const PairOwners& owners = store.owners[result];
        // A result's rows are where the round put them: after its plug-ins' rows of the results before it.
        for (const std::optional<std::size_t> plugin : {owners.source, owners.published}) {
            if (!plugin || *plugin >= store.rows.size()) continue;
            const std::size_t row = rows_read[*plugin]++;
            if (pair != gone) move_down(store.rows[*plugin], rows_kept[*plugin]++, row);
        }
        if (pair == gone) continue;
        move_down(store.checks, kept, result);
        move_down(store.summaries, kept, result);
        move_down(store.owners, kept, result);
        store.pairs[kept++] = pair;
    }
    row_counts = std::move(rows_kept);
    return kept;
}

}  // namespace

bool PairRound::drop_removed(const RoundInputs& in, const Changes& changes, std::uint64_t tags_version_before,
                             std::vector<tags::PairCheck>& results) {
    const ListChange<project::ProjectPair>& pair_change = changes.pairs;
    const ListChange<project::ProjectTag>* tag_change = in.tags_change;
    const bool pairs_removed = !pair_change.removed.empty();
    const bool tags_removed = changes.tags && tag_change && in.tags_version == tags_version_before + 1 &&
                              !tag_change->removed.empty();
    if (!whole_ || changes.connections || (pair_change.any() && !pairs_removed) || (changes.tags && !tags_removed) ||
        results.size() != pair_of_.size())
        return false;

    // Where each pair of the round stands in the pairs as they are now; `gone` for a removed one
    // and for one that names a removed tag, which no longer resolves.
    std::vector<std::string_view> tag_ids;
    if (tags_removed)
        for (const project::ProjectTag& tag : tag_change->replaced) tag_ids.push_back(tag.id);
    std::ranges::sort(tag_ids);
    const auto names_removed_tag = [&](const project::ProjectPair& pair) {
        return std::ranges::binary_search(tag_ids, std::string_view(pair.source)) ||
               std::ranges::binary_search(tag_ids, std::string_view(pair.published));
    };
    const std::vector<std::size_t>& removed = pair_change.removed;
    std::vector<std::size_t> renumbered(pairs_.size() + removed.size(), gone);
    bool any_gone = pairs_removed;
    auto next_removed = removed.begin();
    for (std::size_t before = 0, now = 0; before < renumbered.size(); ++before) {
        if (next_removed != removed.end() && *next_removed == before) {
            ++next_removed;
            continue;
        }
        const project::ProjectPair& pair = pairs_[now];
        if (!tag_ids.empty() && names_removed_tag(pair)) {
            // Another tag of the same id may stand in for the removed one: only a round tells.
            if (index_.find(pair.source) && index_.find(pair.published)) return false;
            any_gone = true;
            ++now;
            continue;
        }
        renumbered[before] = now++;
    }
    if (!any_gone) return true;

    std::vector<std::size_t> row_counts(rows_.size());
    for (std::size_t plugin = 0; plugin < rows_.size(); ++plugin) row_counts[plugin] = rows_[plugin].size();
    const std::size_t kept = keep_staying({results, pair_of_, summaries_, owners_, rows_}, results.size(), row_counts,
                                          renumbered);
    results.resize(kept);
    pair_of_.resize(kept);
    summaries_.resize(kept);
    owners_.resize(kept);
    for (std::size_t plugin = 0; plugin < rows_.size(); ++plugin) rows_[plugin].resize(row_counts[plugin]);

    if (running_) {
        kept_ = keep_staying({next_, next_pairs_, next_summaries_, next_owners_, next_rows_}, kept_, next_row_count_,
                             renumbered);
        cursor_ -= std::size_t(std::lower_bound(removed.begin(), removed.end(), cursor_) - removed.begin());
    }
    return true;
}

}  // namespace halvex::fusion::gateway
