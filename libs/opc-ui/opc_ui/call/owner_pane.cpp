/*
 * Looks the owner up again on each draw, so the pane changes from the empty state to the call
 * panel once the references or the cache name an owner.
 */
#include <opc_ui/call/owner_pane.hpp>

#include <opc_ui/call/method_owner.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace opc_ui::call {

void method_owner_pane(tessel_ui::Ui& ui, const MethodPane& pane, const CallPanel& call_panel) {
    const live::ConnSnapshot* conn = pane.snapshot->connection(pane.conn);
    if (const auto owner = method_owner(conn, *pane.method, *pane.references)) {
        // `method_name` remains a view of the pane's text, so a panel that keeps the target must
        // copy the name.
        call_panel(ui, MethodTarget{std::string(pane.conn), *owner, *pane.method, pane.method_name});
        return;
    }
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::function_square, owner_missing_title(pane.method_name),
                                    owner_missing_text(*pane.references));
}

}  // namespace opc_ui::call
