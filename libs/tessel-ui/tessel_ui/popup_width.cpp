/*
 * Both functions set ImGui's single constraint for the next window, so a second call replaces the
 * first.
 */
#include <tessel_ui/popup_width.hpp>

#include <imgui.h>

namespace tessel_ui {

void next_popup_min_width(float width) { ImGui::SetNextWindowSizeConstraints({width, 0}, {1e6f, 1e6f}); }

void next_popup_max_size(ImVec2 size) { ImGui::SetNextWindowSizeConstraints({0, 0}, size); }

}  // namespace tessel_ui
