// The pair inspector: the body of the tags page's inspector panel for one result of the gateway
// check. It says which gateway the pair runs through, what the verdict means, what each end holds
// and, for a wrong word order, which decodings the source has and how to fix the gateway. It only
// reads; it has no buttons and keeps nothing between frames.
#pragma once

#include "fusion/row_texts.hpp"

#include <tessel_ui/ui.hpp>

#include <cstdint>

namespace halvex::fusion::tags {

void pair_inspector(tessel_ui::Ui& ui, const PairCheck& pair, std::int64_t now_ms);

}  // namespace halvex::fusion::tags
