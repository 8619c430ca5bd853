// The OPC UA plug-in behind the plug-in contract. Its state is split by concern: the settings and
// their saver, the live link (engine, saved connections, secrets, started connections, bench), the
// snapshot the views draw from, the bench's thread, the pages' kept state and the recordings list.
// Every call returns at once: engine work is a command whose answer a later frame reads.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/frame/project_tags.hpp>
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/frame/view_focus.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/plugin/connections.hpp>
#include <opc_ui/plugin/flows.hpp>
#include <opc_ui/plugin/folders.hpp>
#include <opc_ui/plugin/sites.hpp>
#include <opc_ui/plugin/start_up.hpp>
#include <opc_ui/plugin/tool_actions.hpp>
#include <opc_ui/plugin/view_actions.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/recordings/control.hpp>
#include <opc_ui/recordings/listing.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/settings/saver.hpp>
#include <opc_ui/store/writer.hpp>
#include <opc_ui/subscriptions/flow.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/trust/flow.hpp>
#include <opc_ui/watch_list/flow.hpp>

#include <halvex/host_folders.hpp>
#include <halvex/protocol.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>
#include <hvx_core/thread.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui_test {
struct PluginProbe;
}

namespace opc_ui::plugin {

class OpcPlugin final : public halvex::Protocol {
public:
    explicit OpcPlugin(const halvex::HostFolders& folders, PluginOptions options = {});
    ~OpcPlugin() override;

    // The contract.
    halvex::ProtocolKind kind() const override { return halvex::ProtocolKind::OpcUa; }
    halvex::Glyph icon() const override { return halvex::protocol_icon(halvex::ProtocolKind::OpcUa); }
    std::string_view blurb() const override { return halvex::protocol_blurb(halvex::ProtocolKind::OpcUa); }
    std::vector<halvex::ConnectionSummary> connections() override;
    void tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) override;
    std::vector<halvex::ConnectionNotice> connection_notices(std::string_view id) override;
    void explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    void explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view query,
                                tessel_ui::Ui& ui) override;
    // The explorer row's menu (plugin/explorer_rows.cpp): the chosen entries are queued, then the
    // queue is performed and its requests handed over, chosen or not.
    void connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    bool connection_matches(std::string_view id, std::string_view filter) override;
    std::optional<halvex::TabKey> default_item(std::string_view id) override;
    std::optional<halvex::TabTitle> tab_title(const halvex::TabKey& tab) override;
    void tab_closed(const halvex::TabKey& tab) override;
    // The selected tab's page (plugin/show_tab.cpp); an unknown key draws and applies nothing.
    void show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) override;
    // Draws the pending dialog, queues what it decided and performs the queue (plugin/show_tab.cpp).
    void show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) override;
    void certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) override;
    void run_command(halvex::PluginCtx& ctx, std::string_view command) override;
    std::vector<halvex::ProblemRow> problem_rows() override;
    // The shell's title path, problems, project documents and paste check (plugin/slots.cpp).
    std::vector<halvex::Crumb> breadcrumbs(const halvex::TabKey& tab) override;
    std::vector<halvex::StatusSegment> status_bar(const halvex::ConnectionSummary* active,
                                                  const halvex::TabKey& tab) override;
    // The palette's entries (plugin/slots.cpp).
    std::optional<halvex::NotationChoice> notation_options() override;
    void set_notation(std::string_view option_id) override;
    std::vector<halvex::ProtocolAction> actions() override;
    bool is_connected(std::string_view id) override;
    // The Browse section (plugin/explorer_rows.cpp): the address-space panel of `id`, whose actions
    // are performed and whose requests are handed over before it returns.
    void browse_panel(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    std::vector<halvex::SectionAction> section_actions(halvex::SideSection section,
                                                       std::optional<std::string_view> id) override;
    std::vector<halvex::ProblemRow> project_documents() override;
    std::vector<halvex::ProtocolAction> recording_rows() override;
    std::optional<halvex::ProtocolAction> address_action() override;
    void open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) override;
    // The new-connection dialog in a site named by its project id or by its name.
    void open_in_site(halvex::PluginCtx& ctx, std::string_view site) override;
    // Files the saved connection under the site and saves the workspace (plugin/sites.hpp).
    hvx_core::Status move_connection(halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id) override {
        return flows_.sites.move_connection(ctx, id, site_id);
    }
    // The connections transfer (plugin/slots.cpp): every saved connection as an entry, an
    // entry's preview, and its import as a new saved connection.
    std::vector<halvex::ExportEntry> export_connections() override;
    hvx_core::Result<halvex::ImportPreview> check_import(std::string_view entry_json) override;
    hvx_core::Result<std::string> import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                    const halvex::ImportOptions& options) override;
    std::optional<halvex::ProtocolAction> discover_action() override;
    std::optional<halvex::ProtocolAction> simulator_action() override;
    std::vector<halvex::DecoderInfo> decoders() override;
    std::vector<halvex::DecoderSample> decoder_samples() override;
    std::optional<std::string> detect_frame(std::span<const std::uint8_t> bytes) override;
    // The one decoder: the name is not looked at.
    void decode_view(halvex::PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view, tessel_ui::Ui& ui) override;
    // Project tags on OPC UA nodes (plugin/slots.cpp).
    hvx_core::Result<halvex::Reading> read_tag(const halvex::project::ProjectTag& tag) override;
    std::string address_text(const halvex::project::ProjectTag& tag) override;
    std::vector<halvex::project::ProjectTag> address_candidates(std::string_view id) override;
    hvx_core::Result<halvex::project::ProjectTag> parse_address(halvex::PluginCtx& ctx, std::string_view connection_id,
                                                                std::string_view text) override;
    // The tag's node page while its session is up, else its server page.
    std::optional<halvex::SourceView> describe_address(const halvex::project::ProjectTag& tag) override;
    // Opens the tag's node page with its write editor ready, starting from `value`; the error says
    // why the tag cannot be written from here.
    hvx_core::Status write_tag(halvex::PluginCtx& ctx, const halvex::project::ProjectTag& tag,
                               const halvex::TagValue& value) override;

    // Once, at exit: waits for a running settings write and writes a pending change on this thread,
    // writes the saved connections' unwritten change, waits (within the options' limit) for the
    // secret worker to finish the jobs queued before, then stops the bench simulator and the engine.
    // Never fails; a failed write or a stuck secret store does not hold the exit up for longer.
    void shutdown() override;

private:
    // What tests reach inside (opc_ui_testing/plugin_probe.hpp).
    friend struct opc_ui_test::PluginProbe;

    void start_engine_side(const halvex::HostFolders& folders, const std::optional<ConfigDirs>& dirs);
    // Everything that finished since the last frame, collected in a fixed order (update_frame.cpp).
    void update_frame(tessel_ui::Context& toolkit, const std::optional<state::ViewKey>& active);

    PluginOptions options_;
    dialogs::WindowLink window_;
    settings::Saver settings_;
    store::Writer workspace_writer_;  // of `live_.store`
    live::LiveLink live_;
    frame::SnapshotState snapshot_;
    // After the live link, so that it goes first: the bench stops before the engine does.
    Bench bench_;
    PageState pages_;
    recordings::Recordings recordings_;
    FrameShared frame_;
    frame::TagsUpkeep tags_upkeep_;
    std::optional<frame::ViewFocus> last_focus_;  // the focus last handed to the engine
    bool shut_down_ = false;
    std::optional<secrets::FlushEnd> secret_flush_;
    // Last, as they hold references to the members above.
    Flows flows_{{live_, snapshot_, pages_, frame_, settings_, bench_.setup, bench_.security, options_.env, options_.spawn, window_,
                  [this](tessel_ui::Ui& ui, trust::CertExportState& state) { return trust::save_as(ui, live_, window_.dialog_tools(options_.env, options_.spawn), state); }}};
};

}  // namespace opc_ui::plugin
