// The side panel's frame: its width rules, docked beside the central area on wide windows or floating
// over it on narrow ones, and the edge on its right with which the user drags, double-clicks or uses
// the arrow keys to change the width.
#pragma once

#include "frame/panels.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace halvex::frame {

inline constexpr float side_min_width = 180;
inline constexpr float side_max_width = 720;
inline constexpr float side_default_width = 300;
inline constexpr float side_key_step = 16;

// 0.6 x W, kept within 180 ... 720.
float side_upper(float content_width);
// `w` (300 when not finite) clamped to 180 ... upper and rounded to a whole point.
float side_clamp(float w, float content_width);
// The width the panel has this frame: the width being dragged when there is one, else the stored one.
float side_width(std::optional<float> transient, float settings_width, float content_width);

// What the resize edge reports for one frame.
struct EdgeResult {
    bool committed = false;
    float width = 0;
};

// Draws the panel into the side rectangle of `areas`, its content being `content` (the shell's
// `side_content`): docked, or floating with its shadow over the central area.
void side_panel(tessel_ui::Context& ctx, const Areas& areas, const std::function<void(tessel_ui::Ui&)>& content);

// Draws the resize edge along the panel's right side, above the panels, from the width the settings
// hold; gives the width to store when the user committed one this frame.
std::optional<float> side_edge(float stored_width, tessel_ui::Context& ctx, const Areas& areas, float content_width);

// The width being dragged, kept in the toolkit's memory while a drag of the edge runs.
std::optional<float> side_transient_width(tessel_ui::Context& ctx);

}  // namespace halvex::frame
