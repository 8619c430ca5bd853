// The Modbus plug-in: the object behind the plug-in contract for Modbus. It owns the Modbus
// engine's handle, the connection store, the queues through which views and commands act, the
// per-tab view states and the status lists condensed from the engine's shared state. Nothing here
// sends to the engine while something draws: work appends to the command queue through a
// `ViewSink`, and `link_local_simulator` hands the queue over after each call.
#pragma once

#include <mb_ui/plugin/action_flow.hpp>
#include <mb_ui/plugin/actions.hpp>
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/decoder/page.hpp>
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/transfer/dialog.hpp>
#include <mb_ui/plugin/engine_link.hpp>
#include <mb_ui/plugin/files.hpp>
#include <mb_ui/plugin/folders.hpp>
#include <mb_ui/plugin/hooks.hpp>
#include <mb_ui/plugin/secret_jobs.hpp>
#include <mb_ui/plugin/settings.hpp>
#include <mb_ui/plugin/host_link.hpp>
#include <mb_ui/recordings/flow.hpp>
#include <mb_ui/recordings/folder.hpp>
#include <mb_ui/recordings/scan.hpp>
#include <mb_ui/plugin/status.hpp>
#include <mb_ui/plugin/status_mirror.hpp>
#include <mb_ui/plugin/store_saves.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/plugin/view_memory.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui/writes/write_dialog.hpp>

#include <mb_engine/engine.hpp>

#include <halvex/project_records.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/protocol.hpp>

#include <hvx_core/file_write.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mb_ui_test {
struct PluginProbe;
}

namespace mb_ui::plugin {

// The plug-in's modal dialogs, at most one of each kind open; `show_dialogs` draws them in this
// order and keeps a dialog only while it stays open.
struct DialogHost {
    std::optional<TransferRequest> transfer_request;                // taken by the transfer dialog
    std::optional<mb_ui::transfer::TransferDialog> transfer;      // the open Modbus transfer dialog
    std::optional<connection_dialog::NewConnDialog> connection;               // the open connection dialog
    std::optional<PendingConfirmation> confirmation;                // the open consent question
    std::optional<writes::WriteConfirm> write;                      // the open register write dialog
};

// What tests change; the program uses the defaults.
struct PluginOptions {
    bool start_engine = true;
    mb_engine::engine::Timing timing;
    std::chrono::milliseconds secret_wait{10'000};  // how long an SSH secret lookup waits for the store
    EnvLookup env = process_env;
    // Starts the recordings-scan thread with `body`; false when it could not be started.
    std::function<bool(std::function<void()> body)> spawn_scan;
    // Starts the worker that removes or copies a connection's saved secrets; false when it could not.
    std::function<bool(std::function<void()> body)> spawn_secrets;
    // Writes one saved file (the connections list, a map) on the store's writer thread.
    store::Writer::Write store_write = [](const std::filesystem::path& file, std::string_view text) {
        return hvx_core::write_atomic(file, text);
    };
};

class ModbusPlugin final : public halvex::Protocol {
public:

    explicit ModbusPlugin(const Folders& folders, PluginOptions options = {});
    ~ModbusPlugin() override;

    // --- the contract
    halvex::ProtocolKind kind() const override { return halvex::ProtocolKind::Modbus; }
    halvex::Glyph icon() const override;
    std::string_view blurb() const override;
    std::vector<halvex::ConnectionSummary> connections() override;
    void tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) override;
    std::vector<halvex::ConnectionNotice> connection_notices(std::string_view id) override;
    void explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    void explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view filter,
                                tessel_ui::Ui& ui) override;
    bool connection_matches(std::string_view id, std::string_view filter) override;
    bool has_connection(std::string_view id) override;
    void connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    std::optional<halvex::TabKey> default_item(std::string_view id) override;
    std::optional<halvex::TabTitle> tab_title(const halvex::TabKey& tab) override;
    void show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) override;
    void tab_closed(const halvex::TabKey& tab) override;
    bool has_unsaved_edits() override;
    void show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) override;
    void run_command(halvex::PluginCtx& ctx, std::string_view command) override;
    std::vector<halvex::ProblemRow> problem_rows() override;
    std::vector<halvex::Crumb> breadcrumbs(const halvex::TabKey& tab) override;
    std::vector<halvex::StatusSegment> status_bar(const halvex::ConnectionSummary* active,
                                                  const halvex::TabKey& tab) override;
    std::optional<halvex::NotationChoice> notation_options() override;
    void set_notation(std::string_view option_id) override;
    std::vector<halvex::ProtocolAction> actions() override;
    std::vector<halvex::SectionAction> section_actions(halvex::SideSection section,
                                                       std::optional<std::string_view> id) override;
    std::vector<halvex::ProblemRow> project_documents() override;
    std::vector<halvex::ProtocolAction> recording_rows() override;
    void open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) override;
    // Connections transfer (transfer.cpp): entries never carry secrets either way.
    std::vector<halvex::ExportEntry> export_connections() override;
    hvx_core::Result<halvex::ImportPreview> check_import(std::string_view entry_json) override;
    hvx_core::Result<std::string> import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                    const halvex::ImportOptions& options) override;
    void open_in_site(halvex::PluginCtx& ctx, std::string_view site_id) override;
    hvx_core::Status move_connection(halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id) override;
    std::optional<halvex::ProtocolAction> simulator_action() override;
    std::optional<halvex::ProtocolAction> address_action() override;
    std::optional<halvex::ProtocolAction> discover_action() override;
    std::vector<halvex::DecoderInfo> decoders() override;
    std::vector<halvex::DecoderSample> decoder_samples() override;
    std::optional<std::string> detect_frame(std::span<const std::uint8_t> bytes) override;
    void decode_view(halvex::PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                     tessel_ui::Ui& ui) override;
    hvx_core::Result<halvex::Reading> read_tag(const halvex::project::ProjectTag& tag) override;
    std::string address_text(const halvex::project::ProjectTag& tag) override;
    std::vector<halvex::project::ProjectTag> address_candidates(std::string_view id) override;
    hvx_core::Result<halvex::project::ProjectTag> parse_address(halvex::PluginCtx& ctx, std::string_view connection_id,
                                                                std::string_view text) override;
    // The device tab of the tag's unit, with its register selected when the map has it.
    std::optional<halvex::SourceView> describe_address(const halvex::project::ProjectTag& tag) override;
    // Opens the register write dialog for the tag's register with the value filled in.
    hvx_core::Status write_tag(halvex::PluginCtx& ctx, const halvex::project::ProjectTag& tag,
                               const halvex::TagValue& value) override;
    void shutdown() override;

    // --- the plug-in's own operations; everything else reads the plug-in through a `PluginView`
    // and writes through a `ViewSink`.
    // What the plug-in lends a page for one frame: what it reads and where its wishes go.
    PluginView view() const;
    ViewCtx page_ctx();
    // Each tab's kept view state and sub-page hint.
    ViewMemory& view_memory() { return view_memory_; }

private:
    // Hands the outcomes of the saves whose writes ended to the code that asked for them.
    void take_saves();

    // The flush before sending rewrites the queue as a whole (see below).
    friend void link_commands(ModbusPlugin& plugin);
    friend void link_local_simulator(ModbusPlugin& plugin);
    // Tests and look programs set up what a user would reach only through many frames.
    friend struct mb_ui_test::PluginProbe;

    store::ConnectionStore store_;
    EngineLink engine_;  // declared early: the recordings flow queues into its commands
    DialogHost dialogs_;
    StatusMirror statuses_;

    HostLink host_;  // declared before the recordings flow, which wakes the window through it
    StoreSaves saves_;  // after the store and the window link it writes for and wakes
    Settings settings_;  // the notation and polling in use; the inspector width stays the store's
    recordings::Flow recordings_;
    ViewMemory view_memory_;
    SecretJobs secret_jobs_;
    // Last, as it holds references to the members above.
    ActionFlow actions_{{engine_.commands(), store_, settings_,
                         [this](auto& requests, const std::string& id) { ops::open_connection_pages(*this, requests, id); },
                         [this](auto&, const std::string& id) { ops::delete_connection(*this, id); }}};
};

// Inserts the bench simulator's start before a connect of a local TCP client of it, queues the
// confirmation of a simulator that would listen beyond this computer, then sends the queue to the
// engine in order (drops it when the engine did not start).
void link_local_simulator(ModbusPlugin& plugin);
// The part before sending: the inserted simulator starts, the held-back remote starts, and the
// status lists marked stale when the queue changes connections or maps.
void link_commands(ModbusPlugin& plugin);

// True when the host part of a "host:port" bind text is a loopback address or "localhost".
bool loopback_bind(std::string_view bind);

}  // namespace mb_ui::plugin
