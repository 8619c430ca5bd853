/*
 * Compares each active window with the list kept from the previous call, so it has to run once per
 * frame. The two lists swap roles and reuse their storage.
 */
#include <tessel_ui/window_settling.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace tessel_ui {

namespace {

bool measuring(const ImGuiWindow& window) {
    return window.Appearing || window.HiddenFramesCannotSkipItems > 0 || window.HiddenFramesCanSkipItems > 0;
}

}  // namespace

bool WindowSettling::unsettled(const ImGuiContext& imgui) {
    now_.clear();
    bool changed = false;
    for (const ImGuiWindow* window : imgui.Windows) {
        if (!window->Active) continue;
        now_.push_back({window->ID, window->Size});
        // The list is still filled after the first change, because the next call compares against
        // all of it.
        if (changed) continue;
        const auto before = std::find_if(last_.begin(), last_.end(), [&](const Seen& s) { return s.id == window->ID; });
        changed = measuring(*window) || before == last_.end() || before->size.x != window->Size.x ||
                  before->size.y != window->Size.y;
    }
    std::swap(last_, now_);
    // A ninth changed frame in a row returns false, and only an unchanged frame restarts the
    // count.
    in_a_row_ = changed ? in_a_row_ + 1 : 0;
    return changed && in_a_row_ <= frames_in_a_row;
}

}  // namespace tessel_ui
