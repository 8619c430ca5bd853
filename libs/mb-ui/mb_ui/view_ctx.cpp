// The plug-in's side of a page's context: where each wish of the sink lands.
#include <mb_ui/connection_form.hpp>
#include <mb_ui/plugin.hpp>
#include <mb_ui/view_ctx.hpp>

namespace mb_ui {

// Only appends to the plug-in's command list; nothing is carried out during the call, and commands
// keep the order in which they were sent.
void ViewSink::send(mb_engine::engine::Command command) { plugin_->commands.push_back(std::move(command)); }

void ViewSink::queue(ModbusAction action) { plugin_->actions_queue_.push_back(std::move(action)); }

// Copies the three views into owned strings, because the toast waits in its slot after the
// caller's text may be gone.
void ViewSink::toast(std::string_view title, std::string_view body, std::string_view glyph) {
    toast(PendingToast{std::string(title), std::string(body), std::string(glyph)});
}

// There is one slot, so a second toast set before the first is taken replaces it.
void ViewSink::toast(PendingToast toast) { plugin_->pending_toast_ = std::move(toast); }

std::optional<PendingToast>& ViewSink::toast_slot() { return plugin_->pending_toast_; }

// Clears any open confirmation first, so that it does not stay set beside the write dialog.
void ViewSink::open_write(writes::WriteConfirm dialog) {
    plugin_->modals.confirmation.reset();
    plugin_->modals.write = std::move(dialog);
}

void ViewSink::edit_connection(std::string_view id) { dialogs::open_connection_dialog(*plugin_, id, std::nullopt); }

void ViewSink::decode(std::string hex, std::optional<std::uint16_t> first_register) {
    // Without a register the decoder keeps its earlier start. With one, the typed text and its
    // notation are dropped too, so they cannot disagree with the new number.
    if (first_register) {
        auto& decoder = plugin_->decoder_state_;
        decoder.first_register = *first_register;
        decoder.first_text.clear();
        decoder.first_text_notation.reset();
    }
    queue({ModbusAction::OpenInDecoder{std::move(hex)}});
}

hvx_core::Status ViewSink::store_connection(mb_engine::ConnectionProfile profile) {
    auto stored = plugin_->store.upsert(std::move(profile));
    // A failed upsert leaves the statuses as they were and hands its error to the caller.
    if (stored) plugin_->statuses.mark_dirty();
    return stored;
}

hvx_core::Status ViewSink::save_map(const std::string& file, const mb_core::Map& map) {
    return save_map_file(plugin_->store, file, map);
}

void ViewSink::mark_status_stale() { plugin_->statuses.mark_dirty(); }

ViewSink::WriteOutlet ViewSink::writes() { return {plugin_->commands, plugin_->write_seq_}; }

std::uint64_t ViewSink::next_write_id() { return ++plugin_->write_seq_; }

// Keeps plain pointers into the plug-in, so a context must not outlive it.
ViewCtx::ViewCtx(ModbusPlugin& plugin)
    : sink(plugin),
      plugin_(&plugin),
      engine_(&plugin.engine_),
      idle_(&plugin.idle_state) {}

const ConnectionStore& ViewCtx::store() const { return plugin_->store; }

mb_core::Notation ViewCtx::notation() const { return plugin_->notation(); }

bool ViewCtx::polling() const { return plugin_->polling(); }

const mb_engine::ConnectionProfile* ViewCtx::saved(std::string_view id) const { return plugin_->saved(id); }

files::Host ViewCtx::file_host() const { return plugin_->file_host(); }

bool ViewCtx::dialog_open() const {
    const auto& modals = plugin_->modals;
    return modals.confirmation || modals.connection || modals.transfer_request || modals.transfer;
}

}  // namespace mb_ui
