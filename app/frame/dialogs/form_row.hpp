// The row of the project's form dialogs (tag editor, pair editor): a caption at the left, 84 points
// wide in the secondary text colour, and the row's editor filling the rest.
#pragma once

#include <tessel_ui/ui.hpp>

#include <functional>
#include <limits>
#include <string_view>

namespace halvex::frame {

// The width a row's editor asks for: all the row leaves it.
inline constexpr float row_fill_width = std::numeric_limits<float>::infinity();

void form_row(tessel_ui::Ui& ui, std::string_view caption, const std::function<void(tessel_ui::Ui&)>& editor);

}  // namespace halvex::frame
