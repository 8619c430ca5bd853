#include "fusion/gateway_round.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace halvex::fusion::gateway {

std::size_t PairRound::share(std::size_t n, std::int64_t elapsed_ms) {
    const auto period = std::size_t(round_ms);
    const std::size_t most = std::max(least_per_turn, (n + fewest_turns - 1) / fewest_turns);
    const auto elapsed = std::size_t(std::clamp<std::int64_t>(elapsed_ms, 0, round_ms));
    return std::clamp((n * elapsed + period - 1) / period, least_per_turn, most);
}

PairRound::Changes PairRound::follow(const RoundInputs& in) {
    std::vector<tags::ConnectionKey> connections = tags::connection_keys(in.registry);
    Changes changes;
    changes.connections = !followed_ || connections != connections_;
    changes.tags = !followed_ || in.tags_version != tags_version_;
    changes.pairs = follow_list(pairs_, in.pairs);
    followed_ = true;
    if (changes.connections) connections_ = std::move(connections);
    if (changes.tags) {
        tags_version_ = in.tags_version;
        index_ = TagIndex(in.tags);
    }
    return changes;
}

void PairRound::start(std::int64_t now_ms, std::size_t plugins) {
    started_ = now_ms;
    running_ = true;
    cursor_ = 0;
    kept_ = 0;
    next_rows_.resize(plugins);
    next_row_count_.assign(plugins, 0);
    // Room for every pair at once: a vector growing in one turn would move all results so far.
    next_.reserve(pairs_.size());
    next_pairs_.reserve(pairs_.size());
    next_summaries_.reserve(pairs_.size());
    next_owners_.reserve(pairs_.size());
    for (std::vector<GatewayPairRow>& rows : next_rows_) rows.reserve(pairs_.size());
}

void PairRound::prepare(const tags::PairCheck& check, const Registry& registry) {
    if (kept_ == next_summaries_.size()) next_summaries_.emplace_back();
    assign_verdict_summary(next_summaries_[kept_], check);
    // The share of each plug-in that pairs_for_plugin would select from the whole round's rows.
    const PairOwners owners = registry.pair_owners(check.source.tag.connection, check.published.tag.connection);
    if (kept_ == next_owners_.size()) next_owners_.emplace_back();
    next_owners_[kept_] = owners;
    for (const std::optional<std::size_t> plugin : {owners.source, owners.published}) {
        if (!plugin || *plugin >= next_rows_.size()) continue;
        std::vector<GatewayPairRow>& rows = next_rows_[*plugin];
        const std::size_t slot = next_row_count_[*plugin]++;
        if (slot == rows.size()) rows.emplace_back();
        assign_pair_row(rows[slot], check, registry);
    }
}

std::span<const GatewayPairRow> PairRound::rows_of(std::size_t plugin) const {
    if (plugin >= rows_.size()) return {};
    return rows_[plugin];
}

bool PairRound::mend(const RoundInputs& in, const Changes& changes, std::uint64_t tags_version_before,
                     std::vector<tags::PairCheck>& results) {
    const ListChange<project::ProjectPair>& pair_change = changes.pairs;
    if (!whole_ || changes.connections || (pair_change.resized && !pair_change.appended_at) ||
        results.size() != pair_of_.size())
        return false;
    // The pairs to check again, in project order, each with its result when it had one; the pairs
    // added at the end of the list come last, and their results after every other.
    struct Again {
        std::size_t pair;
        std::optional<std::size_t> result;
        bool added = false;
    };
    std::vector<Again> again;
    const std::size_t kept_pairs = pair_change.appended_at.value_or(pairs_.size());
    const std::vector<std::size_t>& rewritten = pair_change.rewritten;
    // Walks every pair that was there with its result, if it has one, keeping the rewritten ones and
    // those `touched` says.
    const auto again_where = [&](const auto& touched) {
        auto next_rewritten = rewritten.begin();
        std::size_t result = 0;
        for (std::size_t pair = 0; pair < kept_pairs; ++pair) {
            const bool pair_rewritten = next_rewritten != rewritten.end() && *next_rewritten == pair;
            if (pair_rewritten) ++next_rewritten;
            std::optional<std::size_t> has;
            if (result < pair_of_.size() && pair_of_[result] == pair) has = result++;
            if (pair_rewritten || touched(pairs_[pair], has)) again.push_back({pair, has});
        }
    };
    const ListChange<project::ProjectTag>* tags_edit = in.tags_change;
    if (!changes.tags) {
        for (const std::size_t pair : rewritten) {
            const auto found = std::lower_bound(pair_of_.begin(), pair_of_.end(), pair);
            if (found != pair_of_.end() && *found == pair) again.push_back({pair, std::size_t(found - pair_of_.begin())});
            else again.push_back({pair, std::nullopt});
        }
    } else if (tags_edit && (!tags_edit->resized || tags_edit->appended_at) &&
               in.tags_version == tags_version_before + 1) {
        // Tags rewritten in place or added at the end: the pairs that name one of them, by the id it
        // had or the id it has.
        std::vector<std::string_view> ids;
        for (std::size_t i = 0; i < tags_edit->rewritten.size(); ++i) {
            ids.push_back(tags_edit->replaced[i].id);
            ids.push_back(in.tags[tags_edit->rewritten[i]].id);
        }
        for (std::size_t tag = tags_edit->appended_at.value_or(in.tags.size()); tag < in.tags.size(); ++tag)
            ids.push_back(in.tags[tag].id);
        // Sorted, so that an edit of many tags (another project's of the same length) costs no more
        // than a look-up for each pair's two ids.
        std::ranges::sort(ids);
        const auto named = [&](const std::string& id) { return std::ranges::binary_search(ids, std::string_view(id)); };
        again_where([&](const project::ProjectPair& pair, std::optional<std::size_t>) {
            return named(pair.source) || named(pair.published);
        });
    } else {
        // A result stays while its pair finds the very tags it was checked with; a pair without one
        // may find tags that resolve now.
        again_where([&](const project::ProjectPair& pair, std::optional<std::size_t> result) {
            if (!result) return true;
            const project::ProjectTag* source = index_.find(pair.source);
            const project::ProjectTag* published = index_.find(pair.published);
            return !source || !published || !(*source == results[*result].source.tag) ||
                   !(*published == results[*result].published.tag);
        });
    }
    for (std::size_t pair = kept_pairs; pair < pairs_.size(); ++pair) again.push_back({pair, std::nullopt, true});

    // Every check first, so that an edit that moves a result leaves the results as they were.
    std::vector<tags::PairCheck> checked(again.size());
    std::vector<PairOwners> owners(again.size());
    std::vector<bool> resolved(again.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        resolved[i] = sample_and_check(checked[i], pairs_[again[i].pair], index_, in.registry, in.history, in.now_ms,
                                       in.sampled_ms);
        if (!again[i].added && resolved[i] != again[i].result.has_value()) return false;
        if (!resolved[i]) continue;
        owners[i] = in.registry.pair_owners(checked[i].source.tag.connection, checked[i].published.tag.connection);
        if (again[i].result && owners[i] != owners_[*again[i].result]) return false;
    }

    // A plug-in's row of a result comes after its rows of the results before it.
    std::vector<std::size_t> slot(rows_.size(), 0);
    std::size_t counted = 0;
    const auto count_rows = [&](const PairOwners& went_to) {
        for (const std::optional<std::size_t> plugin : {went_to.source, went_to.published})
            if (plugin && *plugin < slot.size()) ++slot[*plugin];
    };
    for (std::size_t i = 0; i < again.size(); ++i) {
        if (!resolved[i]) continue;
        std::size_t result = 0;
        if (again[i].result) {
            result = *again[i].result;
            for (; counted < result; ++counted) count_rows(owners_[counted]);
            results[result] = std::move(checked[i]);
        } else {
            // An added pair's result goes last, and so do its rows.
            result = results.size();
            for (; counted < result; ++counted) count_rows(owners_[counted]);
            results.push_back(std::move(checked[i]));
            pair_of_.push_back(again[i].pair);
            owners_.push_back(owners[i]);
            summaries_.emplace_back();
            for (const std::optional<std::size_t> plugin : {owners[i].source, owners[i].published})
                if (plugin && *plugin < rows_.size()) rows_[*plugin].emplace_back();
        }
        assign_verdict_summary(summaries_[result], results[result]);
        for (const std::optional<std::size_t> plugin : {owners[i].source, owners[i].published})
            if (plugin && *plugin < rows_.size()) assign_pair_row(rows_[*plugin][slot[*plugin]], results[result], in.registry);
    }
    return true;
}

bool PairRound::turn(const RoundInputs& in, std::vector<tags::PairCheck>& results) {
    const std::uint64_t tags_version_before = tags_version_;
    const Changes changes = follow(in);
    bool changed = changes.any();
    // A delete leaves the round to go on as though nothing changed.
    const bool dropped = changed && drop_removed(in, changes, tags_version_before, results);
    if (dropped) changed = false;
    if (changed && mend(in, changes, tags_version_before, results)) {
        // The round in progress may hold results of pairs as they were.
        if (running_) start(in.now_ms, in.registry.plugins().size());
        last_turn_ = in.now_ms;
        return true;
    }
    if (changed || (running_ && in.now_ms < *started_)) {
        start(in.now_ms, in.registry.plugins().size());
    } else if (!running_) {
        if (started_ && in.now_ms >= *started_ && in.now_ms - *started_ < sampling_period_ms) return dropped;
        start(in.now_ms, in.registry.plugins().size());
    }
    const std::size_t n = pairs_.size();
    const std::size_t due = changed ? n : share(n, in.now_ms - last_turn_);
    last_turn_ = in.now_ms;
    for (const std::size_t end = std::min(n, cursor_ + due); cursor_ < end; ++cursor_) {
        const project::ProjectPair& pair = pairs_[cursor_];
        if (kept_ == next_.size()) {
            next_.emplace_back();
            next_pairs_.emplace_back();
        }
        // A pair that does not resolve leaves its slot to the next pair.
        if (!sample_and_check(next_[kept_], pair, index_, in.registry, in.history, in.now_ms, in.sampled_ms)) continue;
        prepare(next_[kept_], in.registry);
        next_pairs_[kept_++] = cursor_;
    }
    if (cursor_ < n) return dropped;
    next_.resize(kept_);
    next_pairs_.resize(kept_);
    next_summaries_.resize(kept_);
    next_owners_.resize(kept_);
    for (std::size_t plugin = 0; plugin < next_rows_.size(); ++plugin)
        next_rows_[plugin].resize(next_row_count_[plugin]);
    // The last round's storage is this one's next time.
    std::swap(results, next_);
    std::swap(pair_of_, next_pairs_);
    std::swap(summaries_, next_summaries_);
    std::swap(owners_, next_owners_);
    std::swap(rows_, next_rows_);
    running_ = false;
    whole_ = true;
    return true;
}

}  // namespace halvex::fusion::gateway
