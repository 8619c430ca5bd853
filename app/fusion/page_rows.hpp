// What the tags page keeps between frames so that a frame costs what is on screen, not what the
// project holds: the tag rows, built again only when the project's tags or the connections change,
// with the live parts (reading, address text, whether the source can be shown) read again for the
// rows in view each frame; and the gateway check's results with the pairs grid's rows, built again
// when the pairs, tags or connections change or the shell ran a new gateway round.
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
    std::optional<std::uint64_t> round;  // when the shell last ran the gateway check
    std::int64_t now_ms = 0;
};

class PairRowCache {
public:
    void follow(const PairInputs& in);
    std::span<const GatewayPairRow> checks() const { return checks_; }
    std::span<const PairCheck> rows() const { return rows_; }
    const std::optional<gateway::CalloutText>& callout() const { return callout_; }
    std::optional<std::size_t> find(std::string_view id) const;

private:
    std::vector<project::ProjectPair> pairs_seen_;
    std::vector<project::ProjectTag> tags_seen_;
    std::vector<ConnectionKey> connections_seen_;
    std::optional<std::uint64_t> round_seen_;
    std::unordered_map<std::string_view, std::size_t> first_tag_;  // into tags_seen_, by id
    bool built_ = false;
    std::vector<GatewayPairRow> checks_;
    std::vector<PairCheck> rows_;
    std::optional<gateway::CalloutText> callout_;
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
