// The plug-in's side of a page's context: where each wish of the sink lands.
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/transfer/dialog.hpp>
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <algorithm>

namespace mb_ui::plugin {

void ViewSink::send(mb_engine::engine::Command command) { plugin_->engine_.commands().push_back(std::move(command)); }

void ViewSink::queue(ModbusAction action) { plugin_->actions_.outbox().queue(std::move(action)); }

void ViewSink::request(halvex::PluginRequest request) { plugin_->actions_.outbox().request(std::move(request)); }

void ViewSink::toast(std::string_view title, std::string_view body, std::string_view glyph) {
    toast(halvex::request::ShowToast{std::string(title), std::string(body), std::string(glyph)});
}

void ViewSink::toast(halvex::request::ShowToast toast) { plugin_->actions_.outbox().toast() = std::move(toast); }

std::optional<halvex::request::ShowToast>& ViewSink::toast_slot() { return plugin_->actions_.outbox().toast(); }

void ViewSink::open_write(writes::WriteConfirm dialog) {
    plugin_->dialogs_.confirmation.reset();
    plugin_->dialogs_.write = std::move(dialog);
}

void ViewSink::edit_connection(std::string_view id) { connection_dialog::open_connection_dialog(*plugin_, id, std::nullopt); }

void ViewSink::show_connection_dialog(connection_dialog::NewConnDialog dialog) { plugin_->dialogs_.connection = std::move(dialog); }

void ViewSink::ask(PendingConfirmation question) {
    plugin_->dialogs_.write.reset();  // one dialog at a time
    plugin_->dialogs_.confirmation = std::move(question);
}

void ViewSink::open_transfer(TransferRequest request) {
    plugin_->dialogs_.connection.reset();
    plugin_->dialogs_.transfer_request = request;
}

void ViewSink::stop_recording() {
    if (const auto& recorded = plugin_->recordings_.connection()) queue({ModbusAction::StopRecording{*recorded}});
    else send(mb_engine::engine::Command{mb_engine::engine::Command::StopRecording{}});
}

void ViewSink::decode(std::string hex, std::optional<std::uint16_t> first_register) {
    if (first_register) {
        auto& decoder = plugin_->view_memory_.decoder();
        decoder.first_register = *first_register;
        decoder.first_text.clear();
        decoder.first_text_notation.reset();
    }
    ops::open_in_decoder(plugin_->store_.connections, plugin_->actions_.outbox().requests(), std::nullopt, hex);
}

void ViewSink::save_connection(mb_engine::ConnectionProfile profile, AfterWrite then) {
    plugin_->saves_.save_connection(std::move(profile), std::move(then));
}

bool ViewSink::spawn_secrets_job(std::function<void(std::chrono::milliseconds wait)> job) {
    return plugin_->secret_jobs_.spawn(std::move(job));
}

void ViewSink::forget_unsaved_connection(std::string_view id) {
    std::erase_if(plugin_->store_.connections, [&](const auto& c) { return c.id == id; });
}

void ViewSink::remove_connection(std::string id, AfterWrite then) { plugin_->saves_.remove_connection(std::move(id), std::move(then)); }

transfer::StagedImport ViewSink::save_imported(transfer::ImportPreview preview) {
    auto staged = transfer::save_imported_profiles(std::move(preview), plugin_->store_);
    plugin_->statuses_.mark_dirty();
    return staged;
}

transfer::ImportOutcome ViewSink::finish_import(transfer::StagedImport staged,
                                                         const std::vector<std::vector<std::string>>& secret_notes) {
    return transfer::finish_import(std::move(staged), secret_notes, plugin_->engine_.commands());
}

void ViewSink::save_map(std::string file, mb_core::Map map, AfterWrite then) {
    plugin_->saves_.save_map(std::move(file), std::move(map), std::move(then));
}

MapEditorState* ViewSink::map_page(const std::string& file) {
    const ViewStateKey key{std::nullopt, proto::Map{file}};
    auto& memory = plugin_->view_memory_;
    return memory.keeps(key) ? std::get_if<MapEditorState>(&memory.kept(key)) : nullptr;
}

void ViewSink::mark_status_stale() { plugin_->statuses_.mark_dirty(); }

void ViewSink::rescan_recordings() { plugin_->recordings_.request_scan(); }

ViewSink::WriteOutlet ViewSink::writes() { return {plugin_->engine_.commands(), plugin_->actions_.outbox().write_seq()}; }

std::uint64_t ViewSink::next_write_id() { return ++plugin_->actions_.outbox().write_seq(); }

PluginView::PluginView(const ModbusPlugin& plugin) : plugin_(&plugin), engine_(&plugin.engine_) {}

const store::ConnectionStore& PluginView::store() const { return plugin_->store_; }

const std::vector<std::pair<std::string, std::string>>& PluginView::known_sites() const { return plugin_->host_.known_sites(); }

mb_core::Notation PluginView::notation() const { return plugin_->settings_.notation; }

bool PluginView::polling() const { return plugin_->settings_.polling; }

const mb_engine::ConnectionProfile* PluginView::saved(std::string_view id) const { return plugin_->store_.saved(id); }

const ConnectionStatus* PluginView::status(std::string_view id) const { return plugin_->statuses_.find(id); }

const recordings::RecordingsScan& PluginView::recordings() const { return plugin_->recordings_.scan(); }

files::Host PluginView::file_host() const { return plugin_->host_.file_host(); }

bool PluginView::has_window() const { return plugin_->host_.has_window_repaint(); }

bool PluginView::dialog_open() const {
    const auto& modals = plugin_->dialogs_;
    return modals.confirmation || modals.connection || modals.transfer_request || modals.transfer || modals.write;
}

}  // namespace mb_ui::plugin
