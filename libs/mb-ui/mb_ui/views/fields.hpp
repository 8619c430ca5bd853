// Small pieces of the Modbus views: the read-only caption field box (a muted caption and a value
// side by side, styled like an input field) and the address notation picker.
#pragma once

#include <mb_core/notation.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>

namespace mb_ui::views {

// A box `width` wide (not finite: the available width) and 30 high: the caption 10 px in, at 11 pt
// medium in muted text; the value in monospace 12.5 pt secondary text in the room from 8 px after
// the caption to 8 px before the right edge, wrapped to it, at its start or, with `right_aligned`,
// ending 8 px before the edge. Senses hovering only.
tessel_ui::Response caption_field(tessel_ui::Ui& ui, std::string_view caption, std::string_view value, float width,
                                  bool right_aligned);

// "Protocol (0-based)", "1-based", "4xxxx".
std::string_view notation_name(mb_core::Notation notation);
// The three notation rows of a drop-down, in that order, the current one marked; a click stores its
// notation in `notation` (saving the choice is the owner's).
void notation_picker(tessel_ui::Ui& ui, mb_core::Notation& notation);

}  // namespace mb_ui::views
