// Whether a palette section is named in one of the palette's lists of sections. Only the library's
// sources include this header.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets::palette {

inline bool listed(const std::vector<std::string>& list, std::string_view section) {
    return std::find(list.begin(), list.end(), section) != list.end();
}

}  // namespace tessel_ui::widgets::palette
