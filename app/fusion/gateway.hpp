// The gateway check of the project's pairs: each published tag compared with its source tag.
#pragma once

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

// Earlier values of each pair's source, keyed by the source tag's id, oldest first.
using SourceHistory = std::unordered_map<std::string, std::vector<halvex::SourceSample>, TextHash, std::equal_to<>>;

// The first tag with this id, with the plug-in that lists its connection and its reading; none when
// the id names no tag.
std::optional<ResolvedTag> resolve_tag(std::span<const project::ProjectTag> tags, const Registry& registry,
                                       std::string_view tag_id);

// A resolved tag as the comparison takes it at `now_ms`; none without a reading.
std::optional<halvex::Reading> reading_at(const ResolvedTag& tag, std::int64_t now_ms);

// One row per pair, in project order; a pair whose source or published id names no tag is skipped.
std::vector<GatewayPairRow> pair_rows(std::span<const project::ProjectPair> pairs,
                                      std::span<const project::ProjectTag> tags, const Registry& registry,
                                      const SourceHistory& history, std::int64_t now_ms);

// The rows whose source or published tag is on a connection of the plug-in at `plugin`, in order:
// that plug-in's share of the check.
std::vector<GatewayPairRow> rows_of_plugin(std::span<const GatewayPairRow> rows, std::size_t plugin);

}  // namespace halvex::fusion::gateway
