/*
 * Looks through the frame's key events for a fresh press and leaves them as they were.
 */
#include <tessel_ui/key_press.hpp>

#include <algorithm>

namespace tessel_ui {

bool went_down(const KeyEvents& keys, Key key) {
    return std::ranges::any_of(keys.events(),
                               [&](const KeyEvent& e) { return e.pressed && !e.repeat && !e.consumed && e.key == key; });
}

}  // namespace tessel_ui
