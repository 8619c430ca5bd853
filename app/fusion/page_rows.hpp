// What the tags page keeps between frames so that a frame costs what is on screen, not what the
// project holds: the tag rows, built again only when the project's tags or the connections change,
// with the live parts (reading, address text, whether the source can be shown) read again for the
// rows in view each frame; and the gateway check's results, checked again in turn.
#pragma once

#include "fusion/gateway.hpp"
#include "fusion/pair_texts.hpp"
#include "fusion/row_texts.hpp"
#include "fusion/tags.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvex::fusion::tags {

// The parts of a listed connection that the rows show.
struct ConnectionKey {
    std::string id;
    std::string name;
    std::string colour;
    ProtocolKind kind = ProtocolKind::Modbus;
    bool operator==(const ConnectionKey&) const = default;
};

class TagRowCache {
public:
    // Builds the rows again when the tags or the connections changed since the last call.
    void follow(std::span<const project::ProjectTag> tags, const Registry& registry);
    std::size_t size() const { return rows_.size(); }
    // The number of different protocol names among the rows.
    std::size_t protocols() const { return protocols_; }
    // The row at `row`, its reading, address text and source flag read again now.
    const TagValueRow& fresh(std::size_t row, std::span<const project::ProjectTag> tags, const Registry& registry);
    const TagValueRow& at(std::size_t row) const { return rows_[row]; }
    std::optional<std::size_t> find(std::string_view id) const;

private:
    std::vector<project::ProjectTag> tags_seen_;
    std::vector<ConnectionKey> connections_seen_;
    bool built_ = false;
    std::vector<TagValueRow> rows_;
    std::vector<std::size_t> tag_of_row_;  // into the project's tags
    std::vector<std::size_t> plugin_of_row_;
    std::size_t protocols_ = 0;
};

struct PairInputs {
    std::span<const project::ProjectPair> pairs;
    std::span<const project::ProjectTag> tags;
    const Registry& registry;
    const gateway::SourceHistory& history;
    std::int64_t now_ms = 0;
};

// The check's results, one per pair whose two tags resolve on listed connections. They are all
// built again when the pairs, the tags or the connections change; otherwise each frame checks
// again the pairs in view, the inspected one, and so many of the others in turn that every result
// is at most half a second old, or at most eight frames old in a window drawing more slowly.
class PairRowCache {
public:
    // The time a whole pass over the results takes: two rounds of the shell's own check; and the
    // largest share of it one frame takes on, so that a frame after a long gap costs no more than
    // one in eight of the pairs.
    static constexpr std::int64_t sweep_ms = 500;
    static constexpr std::size_t most_per_frame_divisor = 8;

    void follow(const PairInputs& in);
    std::span<const GatewayPairRow> checks() const { return checks_; }
    std::size_t size() const { return checks_.size(); }
    const std::optional<gateway::CalloutText>& callout() const { return callout_; }
    std::optional<std::size_t> find(std::string_view id) const;
    // Checks the result at `row` again now and gives it; for the pairs in view and the inspector.
    const GatewayPairRow& fresh(std::size_t row, const PairInputs& in);
    // The grid's row of the result at `row`, checked again now; valid until the next call.
    const PairCheck& fresh_row(std::size_t row, const PairInputs& in);

private:
    void rebuild(const PairInputs& in);
    std::optional<GatewayPairRow> check(std::size_t pair, const PairInputs& in);

    std::vector<project::ProjectPair> pairs_seen_;
    std::vector<project::ProjectTag> tags_seen_;
    std::vector<ConnectionKey> connections_seen_;
    std::unordered_map<std::string_view, std::size_t> first_tag_;  // into tags_seen_, by id
    bool built_ = false;
    std::int64_t swept_at_ = 0;  // the frame's now when the pass last moved on
    std::size_t cursor_ = 0;     // the next result of the pass
    std::vector<GatewayPairRow> checks_;
    std::vector<std::size_t> pair_of_row_;  // into pairs_seen_
    std::optional<gateway::CalloutText> callout_;
    PairCheck row_;
    std::vector<project::ProjectTag> ends_;  // the two tags of the pair being checked
};

// The connections as the rows show them.
std::vector<ConnectionKey> connection_keys(const Registry& registry);

// The pairs grid's row of a check; none when an end's connection is not listed.
std::optional<PairCheck> pair_row(const GatewayPairRow& check, const Registry& registry);

// The tags page's caches and what it last saw of the shell's selection (a selection made elsewhere
// is brought into view).
struct PageCache {
    TagRowCache tags;
    PairRowCache pairs;
    std::optional<std::string> seen_tag;
    std::optional<std::string> seen_pair;
};

}  // namespace halvex::fusion::tags
