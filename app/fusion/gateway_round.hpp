// The gateway check's rounds, run in turns: each frame samples and checks a share of the pairs, so
// that no frame pays for a whole round, and a round's results are handed on only once every pair has
// had its turn.
#pragma once

#include "fusion/connection_keys.hpp"
#include "fusion/gateway.hpp"
#include "fusion/list_follow.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvex::fusion::gateway {

struct RoundInputs {
    std::span<const project::ProjectPair> pairs;
    // The tags stay where they are until `tags_version` changes: the round's index points into them.
    std::span<const project::ProjectTag> tags;
    std::uint64_t tags_version = 0;
    const Registry& registry;
    SourceHistory& history;
    std::int64_t now_ms = 0;
    std::int64_t sampled_ms = 0;  // the same moment on the monotonic clock, which times the history
    // How the tags changed from version `tags_version - 1`, when the caller knows: an edit of tags
    // in place, or tags added at the end, then checks again only the pairs that name them.
    const ListChange<project::ProjectTag>* tags_change = nullptr;
};

// Besides the results, a round prepares in its turns what the pump hands on when it is whole: the
// verdict summaries its change check compares, and each plug-in's share of the results (the pairs
// with an end on one of its connections), so that a whole round costs its last turn no more than
// the others.
//
// A round begins when the last one is whole and began `sampling_period_ms` ago or more (at once when
// the clock went back), and moves on by the share of its pairs that the time since the last turn asks
// for, so that at the window's usual rate it takes `round_ms`. A turn takes on at least
// `least_per_turn` pairs (a small project's round is one turn) and at most one in `fewest_turns` of
// them (a window drawing slowly stretches the round instead of its frames). When the pairs, the tags
// or the connections change, the round begins again and runs whole in that turn, so that results
// never outlive the project they were checked against. An edit that leaves every result where it
// was (the pairs are the same ones, or more of them at the end, and each pair checked again
// resolves as before, for the same plug-ins) is mended into the last whole round's results
// instead: only the pairs it touched are checked again, at once, the results of pairs added at the
// end go after the others, and the round in progress begins again in turns. A delete (pairs or
// tags taken out of their lists, nothing else changed) takes out of the last whole round and of
// the round in progress the results of the removed pairs and of the pairs that name a removed tag,
// checking nothing again: the round goes on where it was.
class PairRound {
public:
    // Half a second, as long as the tags page's results may lag: at 5,000 pairs a 60 Hz window then
    // checks about 160 a frame.
    static constexpr std::int64_t round_ms = 500;
    static constexpr std::size_t least_per_turn = 64;
    // A turn of a window drawing ten frames a second then costs what one at 60 Hz does; its round
    // takes 3.2 s, within the source history's 4 s.
    static constexpr std::size_t fewest_turns = 32;

    // This frame's turn. True when it made the round whole: `results` then holds one result per pair
    // whose two tags resolve, in project order, all from this round. True as well when it mended an
    // edit into them (the pairs the edit touched are then checked now, the others as they were) or
    // took a delete's results out of them.
    bool turn(const RoundInputs& in, std::vector<tags::PairCheck>& results);

    // Another project replaced the one the last whole round was checked against, its source samples
    // gone: its results are no ground to mend an edit into, and the next change runs a round whole.
    void forget_whole() { whole_ = false; }

    // When the last round began; none before the first.
    std::optional<std::int64_t> started() const { return started_; }
    bool running() const { return running_; }
    // For checking a result of the last whole round again between rounds: the pair it came from (the
    // round's copy) and the index of the tags it was checked with (valid while their version holds).
    const project::ProjectPair& pair_of(std::size_t result) const { return pairs_[pair_of_[result]]; }
    const TagIndex& tags() const { return index_; }
    // The last whole round's verdict summaries, one per result, and the share of its results of the
    // plug-in at registry index `plugin`, in project order.
    std::span<const VerdictSummary> summaries() const { return summaries_; }
    std::span<const GatewayPairRow> rows_of(std::size_t plugin) const;

    // The pairs a turn takes on in a round of `n`, `elapsed_ms` after the last turn.
    static std::size_t share(std::size_t n, std::int64_t elapsed_ms);

private:
    // What changed since the last turn among the inputs that decide how pairs resolve.
    struct Changes {
        bool connections = false;
        bool tags = false;
        ListChange<project::ProjectPair> pairs;
        bool any() const { return connections || tags || pairs.any(); }
    };
    // Copies those inputs, indexing the tags again when they changed.
    Changes follow(const RoundInputs& in);
    // Checks again into the last whole round's results the pairs the changes touched: the rewritten
    // and the added pairs and, when the tags changed, each pair whose tags are no longer those of its
    // result. False (nothing written, the pairs' sources perhaps sampled) when the edit moves a result.
    bool mend(const RoundInputs& in, const Changes& changes, std::uint64_t tags_version_before,
              std::vector<tags::PairCheck>& results);
    // Takes out of the last whole round's results, and out of the round in progress, those of the
    // pairs the changes removed and of the pairs that name a removed tag. False (nothing taken out)
    // unless the changes are removals alone, or when a pair that names a removed tag may resolve
    // through another tag of its id.
    bool drop_removed(const RoundInputs& in, const Changes& changes, std::uint64_t tags_version_before,
                      std::vector<tags::PairCheck>& results);
    void start(std::int64_t now_ms, std::size_t plugins);
    // What the round hands on about its result `kept_`, prepared into storage of earlier rounds.
    void prepare(const tags::PairCheck& check, const Registry& registry);

    std::vector<project::ProjectPair> pairs_;
    std::uint64_t tags_version_ = 0;
    std::vector<tags::ConnectionKey> connections_;
    TagIndex index_{std::span<const project::ProjectTag>()};  // into the inputs' tags
    bool followed_ = false;
    bool whole_ = false;  // a whole round's results are at hand
    std::optional<std::int64_t> started_;
    std::int64_t last_turn_ = 0;
    bool running_ = false;
    std::size_t cursor_ = 0;  // the next pair of the round
    std::size_t kept_ = 0;    // the results of the round so far
    std::vector<tags::PairCheck> next_;     // this round's results, rewritten in place
    std::vector<std::size_t> next_pairs_;   // the pair of each of them
    std::vector<std::size_t> pair_of_;      // the pair of each result of the last whole round
    std::vector<PairOwners> next_owners_, owners_;  // the plug-ins each result's rows went to
    std::vector<VerdictSummary> next_summaries_, summaries_;
    std::vector<std::vector<GatewayPairRow>> next_rows_, rows_;  // by plug-in
    std::vector<std::size_t> next_row_count_;
};

}  // namespace halvex::fusion::gateway
