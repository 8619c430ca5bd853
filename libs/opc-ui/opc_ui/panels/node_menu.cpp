#include <opc_ui/panels/node_menu.hpp>

namespace opc_ui::panels {

// No entries yet: the rows attach the menu, which stays empty until its entries are drawn here.
void node_menu(tessel_ui::Ui&, const live::ConnSnapshot&, const opc_core::NodeId&, const live::NodeSummary*,
               std::vector<UiAction>&) {}

}  // namespace opc_ui::panels
