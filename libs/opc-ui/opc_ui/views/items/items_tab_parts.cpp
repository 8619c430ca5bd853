#include <opc_ui/views/items/items_tab_parts.hpp>

#include <opc_ui/views/items/items_tab.hpp>

namespace opc_ui::views::items {

GridAnswer items_tab_grid(tessel_ui::Ui&, const tessel_ui::Rect&, const GridCall&, state::ItemsView&) { return {}; }

void items_tab_callouts(tessel_ui::Ui&, const live::SubscriptionRow&, bool) {}

}  // namespace opc_ui::views::items
