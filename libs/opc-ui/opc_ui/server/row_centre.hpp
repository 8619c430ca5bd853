// Where a line of the server page's tables starts so that it sits on the middle of its row.
#pragma once

#include <tessel_ui/rect.hpp>

namespace opc_ui::server {

// The top of a line `height` high centred on `row`.
inline float centred_top(const tessel_ui::Rect& row, float height) { return row.centre().y - height / 2; }

}  // namespace opc_ui::server
