// The plug-in's side of a page's context: where each wish of the sink lands.
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/transfer/dialog.hpp>
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <algorithm>

namespace mb_ui::plugin {

// Engine commands and outbox entries are separate queues: order holds within each one, not between
// a command and an action or request.
void ViewSink::send(mb_engine::engine::Command command) { commands.push_back(std::move(command)); }

void ViewSink::queue(ModbusAction action) { outbox.queue(std::move(action)); }

void ViewSink::request(halvex::PluginRequest request) { outbox.request(std::move(request)); }

void ViewSink::toast(std::string_view title, std::string_view body, std::string_view glyph) {
    toast(halvex::request::ShowToast{std::string(title), std::string(body), std::string(glyph)});
}

void ViewSink::toast(halvex::request::ShowToast toast) { outbox.toast() = std::move(toast); }

std::optional<halvex::request::ShowToast>& ViewSink::toast_slot() { return outbox.toast(); }

// Together with `ask` this keeps at most one of the write dialog and the consent question open:
// each clears the other's slot before filling its own.
void ViewSink::open_write(writes::WriteConfirm dialog) {
    dialogs.confirmation.reset();
    dialogs.write = std::move(dialog);
}

void ViewSink::edit_connection(std::string_view id) { dialogs.connection = connection_dialog::NewConnDialog::open(connection_dialog::form_for(stored, host_link.known_sites(), id, std::nullopt)); }

void ViewSink::show_connection_dialog(connection_dialog::NewConnDialog dialog) { dialogs.connection = std::move(dialog); }

void ViewSink::ask(PendingConfirmation question) {
    dialogs.write.reset();  // one dialog at a time
    dialogs.confirmation = std::move(question);
}

// Only the request is left here; the transfer dialog itself has a slot of its own, which this does
// not fill.
void ViewSink::open_transfer(TransferRequest request) {
    dialogs.connection.reset();
    dialogs.transfer_request = request;
}

void ViewSink::stop_recording() {
    if (const auto& recorded = recording_flow.connection()) queue({ModbusAction::StopRecording{*recorded}});
    else send(mb_engine::engine::Command{mb_engine::engine::Command::StopRecording{}});
}

void ViewSink::decode(std::string hex, std::optional<std::uint16_t> first_register) {
    if (first_register) {
        // The start's text and the notation it was written in are dropped with the old number,
        // otherwise they would still describe the previous start. Without a first register all
        // three stay as the decoder page last had them.
        auto& decoder = memory.decoder();
        decoder.first_register = *first_register;
        decoder.first_text.clear();
        decoder.first_text_notation.reset();
    }
    ops::open_in_decoder(stored.connections, outbox.requests(), std::nullopt, hex);
}

void ViewSink::save_connection(mb_engine::ConnectionProfile profile, AfterWrite then) {
    saves.save_connection(std::move(profile), std::move(then));
}

bool ViewSink::spawn_secrets_job(std::function<void(std::chrono::milliseconds wait)> job) {
    return secret_jobs.spawn(std::move(job));
}

// Edits the list in memory directly and not through `saves`, so no write is scheduled. An unknown
// id changes nothing.
void ViewSink::forget_unsaved_connection(std::string_view id) {
    std::erase_if(stored.connections, [&](const auto& c) { return c.id == id; });
}

void ViewSink::remove_connection(std::string id, AfterWrite then) { saves.remove_connection(std::move(id), std::move(then)); }

// The store is changed during this call, and the status lists are marked stale whatever became of
// the single entries. The returned value has to be passed on to `finish_import`, which is the step
// that is given the engine queue.
transfer::StagedImport ViewSink::save_imported(transfer::ImportPreview preview) {
    auto staged = transfer::save_imported_profiles(std::move(preview), stored);
    status_rows.mark_dirty();
    return staged;
}

// Takes the staged import by value and moves it on, so each one can be finished once.
transfer::ImportOutcome ViewSink::finish_import(transfer::StagedImport staged,
                                                         const std::vector<std::vector<std::string>>& secret_notes) {
    return transfer::finish_import(std::move(staged), secret_notes, commands);
}

void ViewSink::save_map(std::string file, mb_core::Map map, AfterWrite then) {
    saves.save_map(std::move(file), std::move(map), std::move(then));
}

// A map tab belongs to no connection, so the key's first half is empty, just as `view_state`
// builds it when called without a connection. The `keeps` test comes first because `kept` throws
// for an unknown key. The pointer leads into the view memory and dangles once that state is
// dropped, so look it up anew for each outcome.
MapEditorState* ViewSink::map_page(const std::string& file) {
    const ViewStateKey key{std::nullopt, proto::Map{file}};
    return memory.keeps(key) ? std::get_if<MapEditorState>(&memory.kept(key)) : nullptr;
}

void ViewSink::mark_status_stale() { status_rows.mark_dirty(); }

void ViewSink::rescan_recordings() { recording_flow.request_scan(); }

// Hands out references, not copies: a helper that raises the counter through the outlet also moves
// `next_write_id` on, which keeps ids from both routes distinct.
ViewSink::WriteOutlet ViewSink::writes() { return {commands, outbox.write_seq()}; }

// The counter holds the last id used, so it is raised before it is read: at 7 this returns 8 and
// leaves 8 behind.
std::uint64_t ViewSink::next_write_id() { return ++outbox.write_seq(); }

const std::vector<std::pair<std::string, std::string>>& PluginView::known_sites() const { return host_link.known_sites(); }

mb_core::Notation PluginView::notation() const { return in_use.notation; }

bool PluginView::polling() const { return in_use.polling; }

const ConnectionStatus* PluginView::status(std::string_view id) const { return status_rows.find(id); }

const recordings::RecordingsScan& PluginView::recordings() const { return recording_flow.scan(); }

files::Host PluginView::file_host() const { return host_link.file_host(); }

bool PluginView::has_window() const { return host_link.has_window_repaint(); }

// A transfer counts by either of its two slots, the request and the dialog, so the pages take no
// keys while only the request is waiting.
bool PluginView::dialog_open() const {
    return dialogs.confirmation || dialogs.connection || dialogs.transfer_request || dialogs.transfer || dialogs.write;
}

}  // namespace mb_ui::plugin
