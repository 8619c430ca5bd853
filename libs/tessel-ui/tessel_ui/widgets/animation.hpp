// Animated flags: a value in 0..1 that follows a flag over a duration, kept in the context's widget
// memory under the widget's id. It moves linearly in time and is eased on the way out; a flag
// that turns back halfway returns from where it is. A flag seen for the first time starts at its end.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/memory.hpp>

namespace tessel_ui::widgets {

using Easing = float (*)(float);

// 1 - 2^(-10 x), exactly 1 at x = 1.
float ease_out_expo(float x);

// The value of `on` for this frame; asks for the next frame while it moves.
float animate_bool(Context& ctx, Id id, bool on, float duration, Easing easing);

}  // namespace tessel_ui::widgets
