// The markup of the dialogs' paragraphs: `backtick` spans are code (monospace, half a point larger,
// in the emphasis colour) and **double-star** spans are emphasised ("inter-medium", in the emphasis
// colour); the delimiters are dropped and an unclosed span runs to the end. Stars inside code and a
// lone star are text.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>

#include <string_view>

namespace tessel_ui::form {

// The text laid out at `size`, wrapped at `wrap_width`.
TextJob markup_job(std::string_view text, float size, Colour plain, Colour emphasis, float wrap_width);

}  // namespace tessel_ui::form
