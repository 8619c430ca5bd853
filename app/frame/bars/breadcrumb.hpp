// Where the active tab is, shown in the top bar after the workspace chip: the owning plug-in's
// path of the tab (endpoint, unit, view), or the shell's own segment for its tags and decoder tabs.
// Segments shrink in proportion when the row is too narrow; the breadcrumb reacts to no clicks.
#pragma once

#include "model/tabs.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <tessel_ui/ui.hpp>

#include <span>
#include <string_view>
#include <vector>

namespace halvex::frame {

// The active tab's segments, outermost first; empty without an active tab. A tab without a plug-in
// gets one segment of its title and icon, in the monospace family when the title ends in ".yaml" or
// ".json".
std::vector<Crumb> breadcrumb(const Registry& registry, const model::TabStrip& tabs, std::string_view project_file_name);

// The segments' widths (text + 32 each) for a row `available` points wide with separators `separator`
// wide and 2 points between items: when the row is short, every width is scaled by one factor, down
// to 0; separators and spacing keep their size.
std::vector<float> breadcrumb_widths(std::span<const float> text_widths, float separator, float available);

// Draws the row from the ui's cursor to `right` (a left-to-right row of the top bar): a "/" before
// every segment, each segment's icon and its text cut with "…"; the last segment in the strong text
// colour.
void breadcrumb_row(tessel_ui::Ui& row, std::span<const Crumb> crumbs, float right);

}  // namespace halvex::frame
