// A key's first press counts once: the keyboard's repeats while it is held and a press a shortcut
// consumed do not, nor a release or another key.
#include <tessel_ui/key_press.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using tessel_ui::Key;
using tessel_ui::KeyEvent;
using tessel_ui::KeyEvents;

struct Case {
    const char* what;
    std::vector<KeyEvent> events;
    bool went_down;
};

TEST(KeyPress, OnlyAFirstUnconsumedPressOfTheKeyCounts) {
    // The values after the modifiers are, as the rows name them, pressed, repeat and consumed, and
    // rows that stop early rely on the defaults, which make a plain press. The last row shows that
    // a repeat does not mask a real press later in the same frame.
    const std::vector<Case> cases = {
        {"no events", {}, false},
        {"a press", {{Key::Escape}}, true},
        {"a press with a modifier", {{Key::Escape, tessel_ui::mods::shift}}, true},
        {"a repeat while held", {{Key::Escape, tessel_ui::mods::none, true, true}}, false},
        {"a release", {{Key::Escape, tessel_ui::mods::none, false}}, false},
        {"a consumed press", {{Key::Escape, tessel_ui::mods::none, true, false, true}}, false},
        {"another key", {{Key::Enter}}, false},
        {"a repeat, then a press", {{Key::Escape, tessel_ui::mods::none, true, true}, {Key::Escape}}, true},
    };
    for (const Case& c : cases) {
        // A fresh event list for each row, so that no row sees the events of the row before it.
        KeyEvents keys;
        keys.set(c.events);
        EXPECT_EQ(tessel_ui::went_down(keys, Key::Escape), c.went_down) << c.what;
    }
}

TEST(KeyPress, APressedKeyWentDownInItsFrameOnly) {
    tessel_ui::testing::Harness h;
    bool down = false;
    // Overwrites the flag on each frame, so the false expected after the second frame is that
    // frame's own answer.
    const auto look = [&](tessel_ui::Ui& ui) { down = tessel_ui::went_down(ui.ctx().keys(), Key::Enter); };
    h.press_key(Key::Enter);
    h.frame(look);
    EXPECT_TRUE(down);
    h.frame(look);
    EXPECT_FALSE(down);
}

}  // namespace
