// Frames of a bar drawn in the headless harness, for the tests of the window's bars.
#pragma once

#include <tessel_ui_testing/harness.hpp>

#include <optional>
#include <vector>

namespace halvex_test {

// One frame in which `draw(bar)` draws into `rect` and returns its events, or, with `click`, the
// three frames of a click there; the events of every frame, in order.
template <class Event, class Draw>
std::vector<Event> bar_frame(tessel_ui::testing::Harness& h, const tessel_ui::Rect& rect, const Draw& draw,
                             std::optional<ImVec2> click = std::nullopt) {
    std::vector<Event> events;
    auto body = [&](tessel_ui::Ui& ui) {
        ui.child(rect, [&](tessel_ui::Ui& bar) {
            auto got = draw(bar);
            events.insert(events.end(), got.begin(), got.end());
        });
    };
    if (click)
        h.click(*click, body);
    else
        h.frame(body);
    return events;
}

}  // namespace halvex_test
