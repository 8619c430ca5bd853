/*
 * Defines `show` with an empty body: it draws nothing and leaves `close` unchanged.
 */
#include <opc_ui/dialogs/new_conn/sections/page.hpp>

namespace opc_ui::dialogs::new_conn::sections {

void show(tessel_ui::Ui&, tessel_ui::Rect, NewConn&, bool&, const SectionInputs&) {}

}  // namespace opc_ui::dialogs::new_conn::sections
