// The saved connections' write in the frame: the text the last save left goes to the writer, the
// frame is asked for again while a write runs, and the first failure of a run of failed writes is
// told in the frame that sees it. The store in memory keeps every change either way.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

namespace opc_ui {

void OpcPlugin::workspace_write_step(tessel_ui::Context& toolkit) {
    store::Writer::Turn turn = workspace_writer_.poll(live_.store, frame_.time);
    if (turn.again) toolkit.request_repaint_after(*turn.again);
    if (turn.failure)
        action::toast(frame_.requests, std::string(store::not_saved_title), std::move(*turn.failure),
                      tessel_ui::icons::alert_triangle);
}

}  // namespace opc_ui
