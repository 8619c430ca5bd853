// The panel's scrolling list of rows of one height: only the rows in view are drawn, whatever the
// length of the list, and the area is as tall as its rows up to a limit.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <functional>

namespace opc_ui::address_space {

// The rows [first, end) that overlap the span from `from` to `to` below the list's top.
struct RowRange {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};
RowRange rows_in_view(float pitch, std::size_t count, float from, float to);

// A scroll area named `id` over the available width, min(count x pitch, max_height) high, the pitch
// being `row_height` + `gap`; `rows` draws the rows in view one under the other, `gap` apart, into a
// ui whose top is the first one's.
void row_list(tessel_ui::Ui& ui, const char* id, float row_height, float gap, std::size_t count, float max_height,
              const std::function<void(tessel_ui::Ui&, RowRange)>& rows);

}  // namespace opc_ui::address_space
