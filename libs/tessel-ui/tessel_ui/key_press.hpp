// A key that went down this frame: the first press only, not the keyboard's repeats while it is
// held, and not a press a shortcut already consumed.
#pragma once

#include <tessel_ui/keys.hpp>

namespace tessel_ui {

bool went_down(const KeyEvents& keys, Key key);

}  // namespace tessel_ui
