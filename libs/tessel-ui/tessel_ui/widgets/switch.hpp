// The toggle switch: a pill track with a sliding knob, a label and an optional description below it.
#pragma once

#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

// `switch` is a C++ keyword, so the switch's functions live in `switch_`.
namespace tessel_ui::widgets::switch_ {

// Flips `on` on a primary click or keyboard activation and marks the result changed. The knob slides
// over 0.15 s. The id comes from the label.
Response show(Ui& ui, bool& on, std::string_view label, std::string_view description);

}  // namespace tessel_ui::widgets::switch_
