// A protocol plug-in for tests: the operations every plug-in must offer are mocked, the others keep
// the contract's default answers. `connections()` and `kind()` answer from plain fields unless a
// test sets expectations on them. Beside it, the summary of a connected connection as a plug-in lists it.
#pragma once

#include <halvex/plugin_ctx.hpp>
#include <halvex/protocol.hpp>

#include <hvx_core/secret_store.hpp>

#include <gmock/gmock.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halvex_test {

using namespace halvex;

// A connection of `kind` that is connected, named and coloured as the explorer shows it.
inline ConnectionSummary connected_summary(std::string id, std::string name, ProtocolKind kind) {
    ConnectionSummary s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.color = "#3574F0";
    s.kind = kind;
    s.state = LinkState::Connected;
    return s;
}

class MockProtocol : public Protocol {
public:
    explicit MockProtocol(ProtocolKind kind = ProtocolKind::Modbus, std::vector<ConnectionSummary> listed = {})
        : listed(std::move(listed)), kind_(kind) {
        ON_CALL(*this, kind()).WillByDefault([this] { return kind_; });
        ON_CALL(*this, connections()).WillByDefault([this] { return this->listed; });
    }
    ~MockProtocol() override {
        if (on_destroy) on_destroy();
    }

    MOCK_METHOD(ProtocolKind, kind, (), (const, override));
    MOCK_METHOD(Glyph, icon, (), (const, override));
    MOCK_METHOD(std::string_view, blurb, (), (const, override));
    MOCK_METHOD(std::vector<ConnectionSummary>, connections, (), (override));
    MOCK_METHOD(void, tick, (PluginCtx&, tessel_ui::Context&), (override));
    MOCK_METHOD(std::vector<ConnectionNotice>, connection_notices, (std::string_view), (override));
    MOCK_METHOD(void, explorer_rows, (PluginCtx&, std::string_view, tessel_ui::Ui&), (override));
    MOCK_METHOD(void, connection_menu, (PluginCtx&, std::string_view, tessel_ui::Ui&), (override));
    MOCK_METHOD(std::optional<TabKey>, default_item, (std::string_view), (override));
    MOCK_METHOD(std::optional<TabTitle>, tab_title, (const TabKey&), (override));
    MOCK_METHOD(void, show_tab, (PluginCtx&, const TabKey&, tessel_ui::Ui&), (override));
    MOCK_METHOD(void, show_dialogs, (PluginCtx&, tessel_ui::Ui&), (override));
    MOCK_METHOD(void, run_command, (PluginCtx&, std::string_view), (override));
    MOCK_METHOD(std::vector<ProblemRow>, problem_rows, (), (override));
    MOCK_METHOD(std::vector<Crumb>, breadcrumbs, (const TabKey&), (override));
    MOCK_METHOD(std::vector<StatusSegment>, status_bar, (const ConnectionSummary*, const TabKey&), (override));
    MOCK_METHOD(std::optional<NotationChoice>, notation_options, (), (override));
    MOCK_METHOD(void, set_notation, (std::string_view), (override));
    MOCK_METHOD(std::vector<ProtocolAction>, actions, (), (override));
    MOCK_METHOD(std::vector<ProblemRow>, project_documents, (), (override));
    MOCK_METHOD(std::vector<ProtocolAction>, recording_rows, (), (override));
    MOCK_METHOD(void, open_connection, (PluginCtx&, std::optional<std::string_view>), (override));
    MOCK_METHOD(std::optional<ProtocolAction>, discover_action, (), (override));
    MOCK_METHOD(std::vector<DecoderInfo>, decoders, (), (override));
    MOCK_METHOD(std::vector<DecoderSample>, decoder_samples, (), (override));
    MOCK_METHOD(std::optional<std::string>, detect_frame, (std::span<const std::uint8_t>), (override));
    MOCK_METHOD(void, decode_view, (PluginCtx&, std::span<const std::uint8_t>, std::string_view, tessel_ui::Ui&),
                (override));
    MOCK_METHOD(hvx_core::Result<halvex::Reading>, read_tag, (const project::ProjectTag&), (override));
    MOCK_METHOD(std::string, address_text, (const project::ProjectTag&), (override));

    std::vector<ConnectionSummary> listed;
    std::function<void()> on_destroy;

private:
    ProtocolKind kind_;
};

inline ConnectionSummary summary(std::string id, ProtocolKind kind = ProtocolKind::Modbus,
                                 LinkState state = LinkState::Connected, std::string site = "bench") {
    ConnectionSummary s;
    s.name = "Name of " + id;
    s.id = std::move(id);
    s.initials = "NA";
    s.color = "#1e9aa6";
    s.site = std::move(site);
    s.kind = kind;
    s.state = state;
    return s;
}

// A host context over empty project data, for calls that take one. Its store is shared-owned, as
// the application's is, so a plug-in's worker still running when the fixture goes keeps it alive.
struct CtxFixture {
    std::vector<PluginRequest> requests;
    std::shared_ptr<hvx_core::MemorySecrets> shared_secrets = std::make_shared<hvx_core::MemorySecrets>();
    hvx_core::MemorySecrets& secrets = *shared_secrets;
    PluginCtx ctx{{}, {}, {}, requests, nullptr, 0, nullptr, secrets, nullptr, false};
};

// Calls that take a drawing region are made here only where nothing is drawn: the default answers
// and the demo's stand-in pages never touch the region, so a placeholder address serves.
inline tessel_ui::Ui& no_drawing() {
    alignas(std::max_align_t) static std::byte storage[64];
    return *reinterpret_cast<tessel_ui::Ui*>(storage);
}

}  // namespace halvex_test
