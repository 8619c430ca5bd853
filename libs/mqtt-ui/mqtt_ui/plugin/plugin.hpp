// The MQTT plug-in behind the plug-in contract: the saved connections, the MQTT engine it drives,
// and the password reads that run off the UI thread. Nothing here waits on the network, the engine
// or the secret store.
#pragma once

#include <mqtt_ui/plugin/action_runner.hpp>
#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/proto/address_candidates.hpp>
#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/decoder/page.hpp>
#include <mqtt_ui/proto/decoder_samples.hpp>
#include <mqtt_ui/explorer/browse.hpp>
#include <mqtt_ui/explorer/rows.hpp>
#include <mqtt_ui/explorer/tree.hpp>
#include <mqtt_ui/plugin/file_exports.hpp>
#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/plugin/paths.hpp>
#include <mqtt_ui/proto/problems.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/recordings/flow.hpp>
#include <mqtt_ui/recordings/library.hpp>
#include <mqtt_ui/recordings/shelf.hpp>
#include <mqtt_ui/plugin/secrets.hpp>
#include <mqtt_ui/plugin/connections.hpp>
#include <mqtt_ui/plugin/engine_link.hpp>
#include <mqtt_ui/store/store.hpp>
#include <mqtt_ui/plugin/view_states.hpp>
#include <mqtt_ui/plugin/window_link.hpp>
#include <mqtt_ui/proto/tag_address.hpp>
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/recordings/page.hpp>
#include <mqtt_ui/simulator/follow.hpp>
#include <mqtt_ui/views/page_context.hpp>
#include <mqtt_ui/plugin/pages.hpp>
#include <mqtt_ui/topic_maps/library.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/protocol.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/secret.hpp>
#include <hvx_core/secret_store.hpp>
#include <hvx_core/worker_thread.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mqtt_ui::dialogs {
class DialogHost;
}

namespace mqtt_ui_test {
struct PluginProbe;
}

namespace mqtt_ui::plugin {

// What tests change; the program uses the defaults.
struct PluginOptions {
    bool start_engine = true;
    // Then the engine thread is given up; the engine's own, which outlasts its sessions' and
    // recording writers' ends at shutdown.
    std::chrono::milliseconds shutdown_wait = mqtt_engine::engine::Timing{}.stop_wait;
    // Starts a named worker thread (the recordings scan, a recording's loader) running `body`;
    // false when the system refuses one. Unset: a detached thread of that name.
    std::function<bool(std::string_view name, std::function<void()> body)> spawn = {};
    // The monotonic clock of the recording watch and the scan's pace; unset: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock = {};
};

class MqttPlugin : public halvex::Protocol {
public:
    explicit MqttPlugin(Paths paths, PluginOptions options = {});
    ~MqttPlugin() override;

    // The palette entry of that command.
    std::optional<halvex::ProtocolAction> simulator_action() override;

    // The contract.
    halvex::ProtocolKind kind() const override { return halvex::ProtocolKind::Mqtt; }
    halvex::Glyph icon() const override;
    std::string_view blurb() const override { return halvex::protocol_blurb(halvex::ProtocolKind::Mqtt); }
    std::vector<halvex::ConnectionSummary> connections() override;
    void tick(halvex::PluginCtx& ctx, tessel_ui::Context& toolkit) override;
    std::vector<halvex::ConnectionNotice> connection_notices(std::string_view id) override;
    void explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    void explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view query,
                                tessel_ui::Ui& ui) override;
    bool connection_matches(std::string_view id, std::string_view query) override;
    // The Browse section: the topic tree of the connection's session (explorer/browse.hpp).
    void browse_panel(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    bool is_connected(std::string_view id) override { return connections_.is_connected(id); }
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
    std::vector<halvex::StatusSegment> status_bar(const halvex::ConnectionSummary* active, const halvex::TabKey& tab) override;
    std::optional<halvex::NotationChoice> notation_options() override;
    void set_notation(std::string_view id) override;
    // The palette entries; the Discover entry comes last, so the list is never empty.
    std::vector<halvex::ProtocolAction> actions() override;
    hvx_core::Status move_connection(halvex::PluginCtx& ctx, std::string_view id, std::string_view site_id) override;
    std::vector<halvex::ProblemRow> project_documents() override;
    std::vector<halvex::ProtocolAction> recording_rows() override { return recordings_.rows(); }
    // The brokers' TLS certificates and the client certificates, each row opening its connection.
    void certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) override;
    std::vector<halvex::ExportEntry> export_connections() override;
    hvx_core::Result<halvex::ImportPreview> check_import(std::string_view entry_json) override;
    hvx_core::Result<std::string> import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                    const halvex::ImportOptions& options) override;
    void open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) override;
    void open_in_site(halvex::PluginCtx& ctx, std::string_view site_id) override;
    // "Find MQTT brokers (mDNS and this computer)": runs the "discover" command.
    std::optional<halvex::ProtocolAction> discover_action() override;
    std::vector<halvex::DecoderInfo> decoders() override { return proto::decoder_list(); }
    std::vector<halvex::DecoderSample> decoder_samples() override { return proto::decoder_samples_list(); }
    std::optional<std::string> detect_frame(std::span<const std::uint8_t> bytes) override;
    void decode_view(halvex::PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                     tessel_ui::Ui& ui) override;
    hvx_core::Result<halvex::Reading> read_tag(const halvex::project::ProjectTag&) override;
    std::string address_text(const halvex::project::ProjectTag& tag) override { return proto::tag_address_text(tag); }
    void check_gateway_pairs(std::span<const halvex::GatewayPairRow> rows) override;
    hvx_core::Result<halvex::project::ProjectTag> parse_address(halvex::PluginCtx& ctx, std::string_view connection_id,
                                                                std::string_view text) override;
    void shutdown() override;

private:
    friend struct mqtt_ui_test::PluginProbe;

    Paths paths_;
    store::Store store_;  // the saved connections
    // The topic maps and their folder (topic_maps/library.hpp).
    topic_maps::Library maps_;
    // The window's repaint handle, the last frame's clock and the toasts kept for the next frame
    // (plugin/window_link.hpp).
    WindowLink window_;
    // The views' requests and the exports' Save dialogs waiting for the user (plugin/file_exports.hpp).
    ExportFlow exports_{window_.repaint};
    EngineLink link_;  // the engine, its sessions' mirror and the connections asked to connect
    std::unique_ptr<dialogs::DialogHost> dialogs_;
    ViewStates views_;  // what the views draw from and keep between frames (plugin/view_states.hpp)
    // The saved passwords read, the reads on their way and their worker (plugin/secrets.hpp).
    Secrets secrets_;
    // The sessions of the saved connections and the connections asked to connect (plugin/connections.hpp).
    Connections connections_{{store_, link_, secrets_}};
    // The bench broker's start and its connection (simulator/follow.hpp).
    simulator::Follow simulator_;
    // The queued actions, the commands and the dialogs they open (plugin/action_runner.hpp).
    ActionRunner actions_{{store_, link_.engine, views_, *dialogs_, exports_, simulator_, secrets_, connections_}};
    // The record toggle and the recordings library (recordings/flow.hpp); made last, from the parts above.
    recordings::Flow recordings_;
    // The tab pages and the frame's copy they draw from (plugin/pages.hpp); made after the parts they draw.
    Pages pages_;
};

}  // namespace mqtt_ui::plugin
