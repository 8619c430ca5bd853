// What a Modbus page gets for one frame besides its own view state: a plain struct of what it
// reads of the plug-in's (the saved connections and maps, the notation, the polling flag, the
// status rows, the recordings list, the file host, whether a dialog is open, the engine's state
// under its read lock) and a sink through which everything it wants done leaves. Both hold
// references to the plug-in's parts, never the plug-in: `ModbusPlugin::page_ctx` builds them.
//
// Like the MQTT and OPC UA plug-ins' pages, a page only appends: engine commands, `ModbusAction`s,
// the contract's requests, the pending toast, the dialog slots and the saves, in the order the page
// calls the sink; the plug-in carries them out after drawing. A save's file write runs on the
// store's writer (store_saves.hpp) and its outcome reaches the code that asked on a later frame.
//
// The reading half is its own `PluginView`: the plug-in's commands, palette, tags and explorer
// functions that only look take one.
#pragma once

#include <mb_ui/plugin/actions.hpp>
#include <mb_ui/plugin/engine_link.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/plugin/status.hpp>
#include <mb_ui/plugin/store_saves.hpp>
#include <mb_ui/recordings/scan.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_engine/engine.hpp>
#include <mb_engine/shared.hpp>

#include <mb_core/notation.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui {
namespace writes {
struct WriteConfirm;
}
namespace connection_dialog {
struct NewConnDialog;
}
namespace transfer {
struct ImportPreview;
struct ImportOutcome;
struct StagedImport;
}
namespace recordings {
class Flow;
}
enum class TransferRequest : std::uint8_t;
}  // namespace mb_ui

namespace mb_ui::plugin {

struct DialogHost;
struct MapEditorState;
class HostLink;
class Outbox;
class SecretJobs;
class StatusMirror;
class ViewMemory;
struct Settings;

// The writing half: appends to the plug-in's queues; nothing is carried out while the page draws,
// and no file is written then.
struct ViewSink {
    std::vector<mb_engine::engine::Command>& commands;  // the engine's queue, sent after the frame
    Outbox& outbox;                                     // actions, requests, the toast, the write ids
    DialogHost& dialogs;
    store::ConnectionStore& stored;
    StoreSaves& saves;
    StatusMirror& status_rows;
    recordings::Flow& recording_flow;
    ViewMemory& memory;  // each tab's kept state
    SecretJobs& secret_jobs;
    const HostLink& host_link;

    // Queues a command for the engine, sent after the frame in the order queued.
    void send(mb_engine::engine::Command command);
    // Queues a user action, carried out after drawing.
    void queue(ModbusAction action);
    // Queues a request for the application, handed on after drawing in the order queued.
    void request(halvex::PluginRequest request);
    // Leaves (title, body, glyph) as the pending toast, replacing one already there: the last
    // toast of a frame is the one shown.
    void toast(std::string_view title, std::string_view body, std::string_view glyph);
    void toast(halvex::request::ShowToast toast);
    // The pending toast itself, lent to a helper that leaves its toast in a slot it is given.
    std::optional<halvex::request::ShowToast>& toast_slot();
    // Opens the register write dialog, closing a consent question that was open.
    void open_write(writes::WriteConfirm dialog);
    // Opens the connection dialog on the saved connection `id`, in place of any open dialog.
    void edit_connection(std::string_view id);
    // Shows `dialog` as the connection dialog, in place of one that was open.
    void show_connection_dialog(connection_dialog::NewConnDialog dialog);
    // Asks `question` before its action is queued, closing the register write dialog.
    void ask(PendingConfirmation question);
    // Opens the connections transfer dialog for `request`, closing the connection dialog.
    void open_transfer(TransferRequest request);
    // Ends the running recording: through the application while it records (its toolbar, timer and
    // menus end with it and the engine follows), else in the engine alone.
    void stop_recording();
    // Opens the offline decoder on `hex`; with `first_register` (a read's start) the decoder
    // counts from it, in the notation of the moment.
    void decode(std::string hex, std::optional<std::uint16_t> first_register);
    // Puts `profile` into the store now (in place of the connection of its id, or appended) and has
    // the list written after the frame; `then` gets the write's outcome on a later frame, the store
    // already matching it: when the write failed, a replaced connection is back as it was and an
    // appended one stays listed for `then` to drop. The engine learns of it only through a command
    // `then` sends.
    void save_connection(mb_engine::ConnectionProfile profile, AfterWrite then);
    // Drops a connection that was put into the store but could not be saved, so that it does not
    // linger in the list; nothing is written.
    void forget_unsaved_connection(std::string_view id);
    // Has the list written without `id` after the frame; the store drops it once written, and keeps
    // it when the write fails. `then` gets the outcome; the engine, the views and the secrets learn
    // of it from there.
    void remove_connection(std::string id, AfterWrite then);
    // Saves the previewed entries in the store; their secrets are stored apart (on the secrets
    // worker), then `finish_import` queues their commands for the engine.
    transfer::StagedImport save_imported(transfer::ImportPreview preview);
    transfer::ImportOutcome finish_import(transfer::StagedImport staged,
                                                   const std::vector<std::vector<std::string>>& secret_notes);
    // Has a register map written into the maps folder after the frame; the store holds it once
    // written, and `then` gets the outcome. The engine reloads it only on a command `then` sends.
    void save_map(std::string file, mb_core::Map map, AfterWrite then);
    // The kept state of the map page of `file`, for a save's outcome; null when no page keeps one.
    MapEditorState* map_page(const std::string& file);
    // Has the status lists rebuilt before they are next read (a saved map changes what they say).
    void mark_status_stale();
    // Has the recordings folder read again on the recordings-scan thread as soon as no scan runs.
    void rescan_recordings();
    // Runs `job` on the "mb-secrets" worker, handing it how long it may wait for the secret store;
    // false when no worker could be started.
    bool spawn_secrets_job(std::function<void(std::chrono::milliseconds wait)> job);

    // What a write helper appends to: the engine queue, and the write counter every write of the
    // plug-in takes its next id from.
    struct WriteOutlet {
        std::vector<mb_engine::engine::Command>& commands;
        std::uint64_t& write_seq;  // the last id handed out
    };
    WriteOutlet writes();
    // A fresh id from that counter, for a request whose answer the page looks for.
    std::uint64_t next_write_id();
};

// The reading half: what the plug-in owns, to look at, as it stands at each read.
struct PluginView {
    const store::ConnectionStore& stored;
    const HostLink& host_link;
    const Settings& in_use;  // the notation and polling
    const StatusMirror& status_rows;
    const recordings::Flow& recording_flow;
    const DialogHost& dialogs;
    // The plug-in's engine, looked at on every read: the engine may be stopped meanwhile.
    const EngineLink& engine;

    const store::ConnectionStore& store() const { return stored; }
    // The open project's sites as (id, name).
    const std::vector<std::pair<std::string, std::string>>& known_sites() const;
    mb_core::Notation notation() const;
    bool polling() const;
    const mb_engine::ConnectionProfile* saved(std::string_view id) const { return stored.saved(id); }
    // The status row of connection `id` as the status lists last condensed it; null when unknown.
    const ConnectionStatus* status(std::string_view id) const;
    // The plug-in's list of recordings, as its scan thread last answered.
    const recordings::RecordingsScan& recordings() const;
    // What the Open and Save dialogs run: the shell's chooser and the window's repaint handle.
    files::Host file_host() const;
    // Whether the application lent a window (tests and look programs may run without one).
    bool has_window() const;
    // Whether the connection, transfer, consent or register write dialog is open (they take the
    // keyboard: the pages under them take no keys meanwhile).
    bool dialog_open() const;

    // Runs `look` on the engine's shared state under its read lock, or on the plug-in's empty
    // state when the engine did not start.
    template <class F>
    decltype(auto) read_state(F&& look) const {
        return engine.read_state(std::forward<F>(look));
    }
};

// What a page gets: the reading half and the sink.
struct ViewCtx : PluginView {
    ViewSink sink;
};

}  // namespace mb_ui::plugin
