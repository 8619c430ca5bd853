// The pair inspector: the body of the tags page's inspector panel for one result of the gateway
// check. It says which gateway the pair runs through, what the verdict means, what each end holds
// and, for a wrong word order, which decodings the source has and how to fix the gateway. It only
// reads; it has no buttons and keeps nothing between frames.
#pragma once

#include "registry/tag_detail.hpp"

#include <halvex/gateway_pair.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace halvex::fusion::tags {

// One end of a pair as a block of key/value rows: its connection, address, value, raw text and age
// at `now_ms`.
void value_table(tessel_ui::Ui& ui, std::string_view title, const registry::TagDetail& end, std::int64_t now_ms);

struct InspectedPair {
    const GatewayPairRow& check;
    const registry::TagDetail& source;
    const registry::TagDetail& published;
};

void pair_inspector(tessel_ui::Ui& ui, const InspectedPair& pair, std::int64_t now_ms);

}  // namespace halvex::fusion::tags
