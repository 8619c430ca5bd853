/*
 * Filters a subscription's items by text, using a cache that the caller owns and passes in. A call
 * first trims the cache, then prepares the needle once, and touches an item's cached text only
 * when there is a needle to find. Item text and needle go through the same lower-casing, so a
 * plain substring search ignores case.
 */
#include <opc_ui/items/filtered_rows.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/text.hpp>

#include <hvx_core/unicode_text.hpp>

#include <unordered_set>

namespace opc_ui::items {
namespace {

// Keeps a filter from matching text that spans the end of one field and the start of the next.
constexpr char field_separator = '\x1f';

void forget_departed(const SubscriptionRow& sub, SearchTexts& cache) {
    // A departed item's text may linger until the cache outgrows the list; it is never matched,
    // because lookups start from the items present.
    if (cache.size() <= sub.items.size()) return;
    std::unordered_set<opc_engine::ItemHandle> present;
    for (const SnapshotItem& item : sub.items) present.insert(item->handle);
    std::erase_if(cache, [&](const auto& entry) { return !present.contains(entry.first); });
}

const ItemSearchText& current_text(const ItemRow& row, std::uint64_t generation, SearchTexts& cache) {
    ItemSearchText& kept = cache[row.handle];
    // A new entry starts with empty text, which forces a build; built text holds three separators,
    // so it is not empty again.
    if (kept.text.empty() || kept.stamp != row.version || kept.generation != generation)
        kept = search_text(row, generation);
    return kept;
}

}  // namespace

std::string status_text(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

std::uint64_t names_generation(const live::ConnSnapshot& conn) {
    return conn.node_index ? conn.node_index->generation : 0;
}

ItemSearchText search_text(const ItemRow& row, std::uint64_t generation) {
    std::string joined = row.name;
    joined += field_separator;
    joined += row.units;
    joined += field_separator;
    joined += opc_core::nodeid::text::node_id_text(row.node);
    joined += field_separator;
    joined += status_text(row.status);
    return {hvx_core::unicode::lower(joined), row.version, generation};
}

std::string filter_needle(std::string_view filter) {
    return hvx_core::unicode::lower(hvx_core::unicode::trim(filter));
}

std::vector<std::size_t> filtered_rows(const SubscriptionRow& sub, std::uint64_t generation,
                                       std::string_view filter, SearchTexts& cache) {
    forget_departed(sub, cache);
    const std::string needle = filter_needle(filter);
    std::vector<std::size_t> rows;
    rows.reserve(sub.items.size());
    // A filter of blanks trims to an empty needle, so every row is kept and no text is built.
    for (std::size_t i = 0; i < sub.items.size(); ++i)
        if (needle.empty() || current_text(*sub.items[i], generation, cache).text.find(needle) != std::string::npos)
            rows.push_back(i);
    return rows;
}

}  // namespace opc_ui::items
