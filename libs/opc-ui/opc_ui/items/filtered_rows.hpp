// Which items of a subscription the Items tab shows for the user's filter text. Each item's search
// text is kept under its client handle and rebuilt only when the item's row or the connection's
// node names move on, so typing in a filter over thousands of items stays cheap.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <opc_engine/ids.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_ui::items {

using SearchTexts = std::unordered_map<opc_engine::ItemHandle, ItemSearchText>;

// The status code's name, or for a code without one the severity word, "_0x" and the code without
// its low 16 bits (Bad_0x80FF0000).
std::string status_text(std::uint32_t status);

// The change counter of the connection's node names (0 before any are known).
std::uint64_t names_generation(const live::ConnSnapshot& conn);

// The display name, the unit, the NodeId text and the status text, lower case, joined by U+001F.
ItemSearchText search_text(const ItemRow& row, std::uint64_t generation);

// The filter text as the rows are matched against it: trimmed, lower case.
std::string filter_needle(std::string_view filter);

// The indexes of the items whose search text holds the needle, in item order; every index for an
// empty needle. Rebuilds the texts that are missing or out of date, and forgets the texts of items
// that left the subscription once the cache holds more texts than there are items.
std::vector<std::size_t> filtered_rows(const SubscriptionRow& sub, std::uint64_t generation,
                                       std::string_view filter, SearchTexts& cache);

}  // namespace opc_ui::items
