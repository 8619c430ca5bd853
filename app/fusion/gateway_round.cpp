#include "fusion/gateway_round.hpp"

#include <algorithm>
#include <utility>

namespace halvex::fusion::gateway {

std::size_t PairRound::share(std::size_t n, std::int64_t elapsed_ms) {
    const auto period = std::size_t(round_ms);
    const std::size_t most = std::max(least_per_turn, (n + fewest_turns - 1) / fewest_turns);
    const auto elapsed = std::size_t(std::clamp<std::int64_t>(elapsed_ms, 0, round_ms));
    return std::clamp((n * elapsed + period - 1) / period, least_per_turn, most);
}

bool PairRound::follow(const RoundInputs& in) {
    std::vector<tags::ConnectionKey> connections = tags::connection_keys(in.registry);
    if (followed_ && in.tags_version == tags_version_ && connections == connections_ &&
        std::ranges::equal(in.pairs, pairs_))
        return false;
    followed_ = true;
    connections_ = std::move(connections);
    pairs_.assign(in.pairs.begin(), in.pairs.end());
    tags_version_ = in.tags_version;
    index_ = TagIndex(in.tags);
    return true;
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
    for (std::vector<GatewayPairRow>& rows : next_rows_) rows.reserve(pairs_.size());
}

void PairRound::prepare(const tags::PairCheck& check, const Registry& registry) {
    if (kept_ == next_summaries_.size()) next_summaries_.emplace_back();
    assign_verdict_summary(next_summaries_[kept_], check);
    // The share of each plug-in that pairs_for_plugin would select from the whole round's rows.
    const PairOwners owners = registry.pair_owners(check.source.tag.connection, check.published.tag.connection);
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

bool PairRound::turn(const RoundInputs& in, std::vector<tags::PairCheck>& results) {
    const bool changed = follow(in);
    if (changed || (running_ && in.now_ms < *started_)) {
        start(in.now_ms, in.registry.plugins().size());
    } else if (!running_) {
        if (started_ && in.now_ms >= *started_ && in.now_ms - *started_ < sampling_period_ms) return false;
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
    if (cursor_ < n) return false;
    next_.resize(kept_);
    next_pairs_.resize(kept_);
    next_summaries_.resize(kept_);
    for (std::size_t plugin = 0; plugin < next_rows_.size(); ++plugin)
        next_rows_[plugin].resize(next_row_count_[plugin]);
    // The last round's storage is this one's next time.
    std::swap(results, next_);
    std::swap(pair_of_, next_pairs_);
    std::swap(summaries_, next_summaries_);
    std::swap(rows_, next_rows_);
    running_ = false;
    return true;
}

}  // namespace halvex::fusion::gateway
