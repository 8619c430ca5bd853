// The plug-in's side of a page's context: where each wish of the sink lands.
#include <mb_ui/plugin.hpp>
#include <mb_ui/view_ctx.hpp>

namespace mb_ui {

void ViewSink::send(mb_engine::engine::Command command) { plugin_->commands.push_back(std::move(command)); }

void ViewSink::queue(ModbusAction action) { plugin_->actions_queue.push_back(std::move(action)); }

void ViewSink::toast(std::string_view title, std::string_view body, std::string_view glyph) {
    plugin_->pending_toast = PendingToast{std::string(title), std::string(body), std::string(glyph)};
}

void ViewSink::open_write(writes::WriteConfirm dialog) {
    plugin_->modals.confirmation.reset();
    plugin_->modals.write = std::move(dialog);
}

ViewCtx::ViewCtx(ModbusPlugin& plugin)
    : sink(plugin),
      plugin_(&plugin),
      shared_(plugin.engine ? plugin.engine->shared().get() : nullptr),
      idle_(&plugin.idle_state) {}

const ConnectionStore& ViewCtx::store() const { return plugin_->store; }

mb_core::Notation ViewCtx::notation() const { return plugin_->notation; }

bool ViewCtx::polling() const { return plugin_->polling; }

const mb_engine::ConnectionProfile* ViewCtx::saved(std::string_view id) const { return plugin_->saved(id); }

}  // namespace mb_ui
