/*
 * Plug-ins pass from the factories into from_entries, which settles one per kind, and
 * merge_connections then derives the connection list and the id-to-index map from them. Lookups by
 * connection id go through that map, so they answer as of the last merge, while readings, open
 * state and address actions are asked of the plug-in at the time of the call. The map holds
 * positions in the plug-in vector, which is filled before the first merge and not reordered
 * afterwards. A change in a plug-in's connections shows here only after another merge.
 */
#include "registry/registry.hpp"

#include <hvx_core/log.hpp>

#include <fmt/format.h>

#include <array>
#include <utility>

namespace halvex {

Registry Registry::build(const PluginFactories& factories, std::int64_t now_ms) {
    std::vector<PluginEntry> entries;
    for (const auto& factory : factories.real) {
        if (!factory) continue;
        if (auto plugin = factory()) entries.push_back(PluginEntry{std::move(plugin), false});
    }
    if (factories.demo) {
        // A demo is made even for a kind that already has a real plug-in. The real ones were added
        // first, so from_entries then drops the surplus demo.
        for (std::uint8_t byte = 0; byte < protocol_kind_count; ++byte)
            if (auto plugin = factories.demo(ProtocolKind(byte), now_ms)) entries.push_back(PluginEntry{std::move(plugin), true});
    }
    return from_entries(std::move(entries));
}

Registry Registry::from_entries(std::vector<PluginEntry> entries) {
    // One slot per kind byte: walking the slots later gives kind order without a sort.
    std::array<PluginEntry, protocol_kind_count> places;
    for (auto& entry : entries) {
        if (!entry.plugin) continue;
        const auto byte = std::to_underlying(entry.plugin->kind());
        if (byte >= protocol_kind_count) {
            // The vector keeps its entries until the function returns, so this reset is what ends
            // the plug-in here.
            entry.plugin.reset();
            continue;
        }
        auto& place = places[byte];
        // Demo then real: the real one takes the slot. Real then demo, or two of the same sort:
        // the first stays.
        if (!place.plugin || (place.is_demo && !entry.is_demo)) {
            place.plugin.reset();  // a demo that gives way to the real plug-in goes at once
            place = std::move(entry);
        } else {
            entry.plugin.reset();
        }
    }
    Registry registry;
    for (auto& place : places)
        if (place.plugin) registry.plugins_.push_back(std::move(place.plugin));
    registry.merge_connections();
    return registry;
}

void Registry::merge_connections() {
    connections_.clear();
    owner_.clear();  // keeps the buckets
    clashing_now_.clear();
    for (std::size_t index = 0; index < plugins_.size(); ++index) {
        auto listed = plugins_[index]->connections();
        for (auto& summary : listed) {
            // When plug-ins 0 and 2 both list "a", the map keeps 0 and the summary from 2 is left
            // out of the list.
            if (!owner_.empty() && owner_.contains(summary.id)) {
                // Reported once while the clash lasts: a warning every frame would fill the log file
                // and rotate away the records that matter.
                if (!clashing_.contains(summary.id) && !clashing_now_.contains(summary.id))
                    HVX_WARN("halvex::registry", "a connection id is listed by two protocols; the first keeps it",
                             {"conn", summary.id});
                // Recorded on each clash, logged or not, because the next merge compares with this
                // set. It also keeps a third listing in the same merge from logging again.
                clashing_now_.insert(summary.id);
                continue;
            }
            // The id is copied before the summary is moved from; the other order would store a
            // moved-from text.
            owner_.emplace(summary.id, index);
            connections_.push_back(std::move(summary));
        }
    }
    // An id that no longer clashes is missing from the new set, so a later clash of the same id is
    // logged again.
    std::swap(clashing_, clashing_now_);
}

Protocol* Registry::plugin(std::size_t index) const {
    return index < plugins_.size() ? plugins_[index].get() : nullptr;
}

std::optional<std::size_t> Registry::index_of_connection(std::string_view id) const {
    if (auto found = owner_.find(id); found != owner_.end()) return found->second;
    return std::nullopt;
}

PairOwners Registry::pair_owners(std::string_view source_connection, std::string_view published_connection) const {
    PairOwners owners{index_of_connection(source_connection), index_of_connection(published_connection)};
    // Both connections on plug-in 1 give {1, none}, so that plug-in is not named twice.
    if (owners.published == owners.source) owners.published.reset();
    return owners;
}

std::vector<GatewayPairRow> Registry::pairs_for_plugin(std::span<const GatewayPairRow> statuses, std::size_t plugin) const {
    std::vector<GatewayPairRow> out;
    for (const GatewayPairRow& status : statuses) {
        const PairOwners owners = pair_owners(status.source_tag.tag.connection, status.published_tag.tag.connection);
        if (owners.source == plugin || owners.published == plugin) out.push_back(status);
    }
    return out;
}

Protocol* Registry::by_connection(std::string_view id) const {
    auto index = index_of_connection(id);
    return index ? plugin(*index) : nullptr;
}

std::optional<std::size_t> Registry::index_of_kind(ProtocolKind kind) const {
    for (std::size_t index = 0; index < plugins_.size(); ++index)
        if (plugins_[index]->kind() == kind) return index;
    return std::nullopt;
}

std::optional<std::size_t> Registry::index_for_tab(const halvex::TabKey& key) const {
    // A target settles the answer: when nobody lists it, the key's protocol is not tried.
    if (key.target) return index_of_connection(*key.target);
    if (key.protocol) return index_of_kind(*key.protocol);
    return std::nullopt;
}

// A linear search. The pointer leads into connections_ and is invalid after the next merge, so it
// must not be kept across one.
const ConnectionSummary* Registry::summary(std::string_view id) const {
    for (const auto& summary : connections_)
        if (summary.id == id) return &summary;
    return nullptr;
}

std::vector<std::string> Registry::reveal_rows(std::string_view id) const {
    std::vector<std::string> rows;
    auto index = index_of_connection(id);
    const ConnectionSummary* connection = summary(id);
    if (!index || !connection) return rows;
    rows.push_back("s:" + connection->site);
    if (connection->up() || plugins_[*index]->has_connection(id)) rows.push_back("c:" + connection->id);
    return rows;
}

std::optional<TagReading> Registry::tag_reading(const project::ProjectTag& tag) const {
    auto index = index_of_connection(tag.connection);
    if (!index) return std::nullopt;
    const ConnectionSummary* connection = summary(tag.connection);
    if (!connection) return std::nullopt;
    // Checked before the plug-in is asked, so read_tag is called only for a connection that is up.
    if (!connection->up()) return tag_state::Offline{::fmt::format("{} is not connected", connection->name)};
    auto reading = plugins_[*index]->read_tag(tag);
    if (reading) return std::move(*reading);
    // A failure without a text counts as no value yet; only one with a text becomes offline.
    if (reading.error().empty()) return tag_state::NoValueYet{};
    return tag_state::Offline{std::move(reading.error())};
}

std::vector<std::pair<std::size_t, ProtocolAction>> Registry::address_actions() const {
    std::vector<std::pair<std::size_t, ProtocolAction>> out;
    for (std::size_t index = 0; index < plugins_.size(); ++index)
        if (auto action = plugins_[index]->address_action()) out.emplace_back(index, std::move(*action));
    return out;
}

}  // namespace halvex
