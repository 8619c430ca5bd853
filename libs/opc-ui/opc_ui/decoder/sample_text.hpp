// The hex text a sample chip of the decoder page loads. The PublishResponse chip prefers the real
// thing: the newest PublishResponse with notification data in the bench simulator's trace, so that
// a user sees the bench's own values; the built-in sample stands in while there is none.
#pragma once

#include <opc_ui/trace/tab.hpp>

#include <cstddef>
#include <string>

namespace opc_ui::decoder {

// `index` counts the chips (0 to 4); one past them gives the empty text.
std::string sample_text(const trace::TracePage& traces, std::size_t index);

}  // namespace opc_ui::decoder
