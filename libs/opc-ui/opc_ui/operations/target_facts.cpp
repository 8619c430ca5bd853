/*
 * Turns raw attribute results and cached node entries into the facts a value can be typed against.
 * Results are first filtered by status and shape, then converted by type, so a bad result costs
 * its own fact and leaves the others alone. The cache lookups only read what is already there and
 * send nothing.
 */
#include <opc_ui/operations/target_facts.hpp>

#include <opc_ui/live/item_meta.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace opc_ui::operations {

namespace shared = opc_engine::engine::shared;

namespace {

// The value of the first result for `attribute` when it can be used: no status or a Good one, and
// a scalar.
const opc_core::Variant* usable(const std::vector<shared::ReadValue>& results, std::uint8_t attribute) {
    // Only the first result with this id counts: if it is unusable, a later one is not tried. The
    // returned pointer points into `results`, which must outlive its use.
    const auto found = std::ranges::find(results, attribute, &shared::ReadValue::attribute);
    if (found == results.end()) return nullptr;
    const opc_core::DataValue& read = found->value;
    // The top two bits of a status are its severity, both zero for Good, so 0x3FFFFFFF is the
    // largest Good code.
    if (read.status && *read.status > 0x3FFF'FFFFu) return nullptr;
    return read.value ? read.value->scalar() : nullptr;
}

std::int32_t value_rank(const opc_core::Variant* value) {
    if (!value) return -1;
    if (const auto* rank = std::get_if<std::int32_t>(value)) return *rank;
    // An unsigned rank above the signed maximum becomes -1 instead of wrapping: 3,000,000,000
    // gives -1.
    if (const auto* rank = std::get_if<std::uint32_t>(value))
        return *rank <= std::uint32_t{std::numeric_limits<std::int32_t>::max()} ? static_cast<std::int32_t>(*rank) : -1;
    if (const auto* rank = std::get_if<std::uint8_t>(value)) return *rank;
    return -1;
}

std::uint8_t access_level(const opc_core::Variant* value) {
    if (!value) return 0;
    if (const auto* level = std::get_if<std::uint8_t>(value)) return *level;
    // Widening to 64 bits lets both integer types share one range check; 300 or -1 gives 0, no
    // access, rather than a truncated byte.
    const auto in_byte = [](std::int64_t level) -> std::uint8_t { return level >= 0 && level <= 255 ? static_cast<std::uint8_t>(level) : 0; };
    if (const auto* level = std::get_if<std::int32_t>(value)) return in_byte(std::int64_t{*level});
    if (const auto* level = std::get_if<std::uint32_t>(value)) return in_byte(std::int64_t{*level});
    return 0;
}

}  // namespace

const std::vector<std::uint8_t>& write_target_attributes() {
    static const std::vector<std::uint8_t> attributes{live::attribute_data_type, live::attribute_value_rank,
                                                      live::attribute_access_level, live::attribute_user_access_level};
    return attributes;
}

NodeFacts node_facts(const std::vector<shared::ReadValue>& results) {
    NodeFacts facts;
    if (const auto* type = usable(results, live::attribute_data_type))
        if (const auto* node = std::get_if<opc_core::NodeId>(type)) facts.data_type = *node;
    facts.value_rank = value_rank(usable(results, live::attribute_value_rank));
    facts.access_level = access_level(usable(results, live::attribute_access_level));
    facts.user_access_level = access_level(usable(results, live::attribute_user_access_level));
    return facts;
}

std::optional<opc_core::NodeId> eu_range_child(const shared::NodeInfoMap& cache, const opc_core::NodeId& node) {
    const auto owner = cache.nodes.find(node);
    if (owner == cache.nodes.end()) return std::nullopt;
    for (const opc_core::NodeId& child : owner->second.children) {
        // A child that is not in the cache is skipped, since its browse name is unknown.
        const auto info = cache.nodes.find(child);
        if (info != cache.nodes.end() && info->second.browse_name.name == "EURange") return child;
    }
    return std::nullopt;
}

bool references_fetched(const shared::NodeInfoMap& cache, const opc_core::NodeId& node) {
    const auto found = cache.nodes.find(node);
    // A cached node may not have been browsed yet, so presence alone is not enough; the flag tells
    // that from a node without children.
    return found != cache.nodes.end() && found->second.children_loaded;
}

}  // namespace opc_ui::operations
