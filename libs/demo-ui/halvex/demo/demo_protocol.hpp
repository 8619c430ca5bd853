// The demo plug-in: the stand-in for a protocol whose real plug-in is not part of the build. It
// answers the plug-in contract from the canned content of its kind (fixture.hpp, fixture_lists.hpp),
// never talks to a device, starts no thread and saves nothing: a connection deleted comes back at the
// next start, one added is gone. What would need the real plug-in says so in a toast.
#pragma once

#include <halvex/demo/commands.hpp>
#include <halvex/demo/fixture.hpp>

#include <halvex/protocol.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo {

// The connection dialog that is open.
struct DemoDialog {
    std::string name;
    std::string address;
    std::optional<std::string> editing;  // the id of the connection being edited; none for a new one

    bool operator==(const DemoDialog&) const = default;
};

class DemoProtocol final : public Protocol {
public:
    // With the canned connections of the kind and the clock at start-up (ms since the Unix epoch), which
    // is both the current and the start time.
    DemoProtocol(ProtocolKind kind, std::int64_t now_ms);

    ProtocolKind kind() const override { return kind_; }
    Glyph icon() const override;
    std::string_view blurb() const override;
    std::vector<ConnectionSummary> connections() override;
    void tick(PluginCtx& ctx, tessel_ui::Context& toolkit) override;
    std::vector<ConnectionNotice> connection_notices(std::string_view id) override;
    void explorer_rows(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    void explorer_rows_filtered(PluginCtx& ctx, std::string_view id, std::string_view filter,
                                tessel_ui::Ui& ui) override;
    void connection_menu(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    std::optional<TabKey> default_item(std::string_view id) override;
    std::optional<TabTitle> tab_title(const TabKey& tab) override;
    void show_tab(PluginCtx& ctx, const TabKey& tab, tessel_ui::Ui& ui) override;
    void show_dialogs(PluginCtx& ctx, tessel_ui::Ui& ui) override;
    void run_command(PluginCtx& ctx, std::string_view command) override;
    std::vector<ProblemRow> problem_rows() override;
    std::vector<Crumb> breadcrumbs(const TabKey& tab) override;
    std::vector<StatusSegment> status_bar(const ConnectionSummary* active, const TabKey& tab) override;
    std::optional<NotationChoice> notation_options() override;
    void set_notation(std::string_view option_id) override;
    std::vector<ProtocolAction> actions() override;
    bool is_connected(std::string_view id) override;
    void browse_panel(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) override;
    void certificates_section(PluginCtx& ctx, tessel_ui::Ui& ui) override;
    std::vector<ProblemRow> project_documents() override;
    std::vector<ProtocolAction> recording_rows() override;
    void open_connection(PluginCtx& ctx, std::optional<std::string_view> id) override;
    std::optional<ProtocolAction> discover_action() override;
    std::vector<DecoderInfo> decoders() override;
    std::vector<DecoderSample> decoder_samples() override;
    std::optional<std::string> detect_frame(std::span<const std::uint8_t> bytes) override;
    void decode_view(PluginCtx& ctx, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                     tessel_ui::Ui& ui) override;
    hvx_core::Result<halvex::Reading> read_tag(const project::ProjectTag& tag) override;
    std::string address_text(const project::ProjectTag& tag) override;

    // The canned connections still held, in fixture order.
    const std::vector<fixture::DemoConnection>& demo_connections() const { return connections_; }
    // The id of the address notation in force; any text set_notation was given.
    const std::string& notation() const { return notation_; }
    // The Browse panel's search text.
    const std::string& browse_filter() const { return browse_search_; }
    const std::optional<DemoDialog>& dialog() const { return dialog_; }
    // The frame clock as of the last tick (ms since the Unix epoch); the simulated values follow it.
    std::int64_t now_ms() const { return now_ms_; }
    // The clock at construction; never changes.
    std::int64_t started_ms() const { return started_ms_; }
    // How many connections the dialog added in this run; numbers their ids.
    std::uint64_t added() const { return added_; }

private:
    const fixture::DemoConnection* find(std::string_view id) const;
    bool holds(std::string_view id) const { return find(id) != nullptr; }

    ProtocolKind kind_;
    std::vector<fixture::DemoConnection> connections_;
    std::string notation_;
    std::optional<DemoDialog> dialog_;
    std::string browse_search_;  // the Browse panel's search field
    std::int64_t now_ms_;
    std::int64_t started_ms_;
    std::uint64_t added_ = 0;
};

// The registry's demo factory: a demo of any of the three kinds; the registry keeps it only while no
// real plug-in of its kind is built.
std::unique_ptr<Protocol> make_demo(ProtocolKind kind, std::int64_t now_ms);

// Icon and title of a tab the demo owns: a row of the key's connection, a fixed view of it, or one of
// the kind's project documents. None when the demo cannot show the key.
std::optional<TabTitle> tab_title(const DemoProtocol& demo, const TabKey& key);

// The fixture's sample frames of one kind, in order, with their hex text turned into bytes.
std::vector<DecoderSample> samples_for_kind(std::span<const fixture::SampleFrame> samples, ProtocolKind kind);

}  // namespace halvex::demo
