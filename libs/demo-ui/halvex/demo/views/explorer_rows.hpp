// A demo connection's child rows in the explorer tree, with their badges, their selection by the
// active tab, a click that opens the row's tab and the row menu ("Open").
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <span>
#include <vector>

namespace halvex::demo {

// The tree's parts for a row's badges: the badge kind 0 to 5 is the tree's part kind of the same
// order, and a kind 5 mark takes the status colour of its index (1 green, 2 amber, 3 red; the
// muted text colour for any other). The texts stay the badges'.
std::vector<tessel_ui::chrome::tree::TreePart> badge_parts(std::span<const fixture::RowBadge> badges,
                                                           const tessel_ui::theme::Colours& colours);

void show_explorer_rows(tessel_ui::Ui& ui, PluginCtx& ctx, const fixture::DemoConnection& connection);

}  // namespace halvex::demo
