// An application shell over mock plug-ins, driven frame by frame through the headless harness, with
// the wall clock and the monotonic clock in the test's hands.
#pragma once

#include "app_probe.hpp"
#include "frame/app.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex_test {

using ::testing::NiceMock;

// The mock plug-in with the notices the shell gives every plug-in mocked as well.
class ShellMock : public MockProtocol {
public:
    using MockProtocol::MockProtocol;
    MOCK_METHOD(void, tab_closed, (const TabKey&), (override));
    MOCK_METHOD(void, check_gateway_pairs, (std::span<const GatewayPairRow>), (override));
    MOCK_METHOD(void, shutdown, (), (override));
    MOCK_METHOD(hvx_core::Status, move_connection, (PluginCtx&, std::string_view, std::string_view), (override));
    MOCK_METHOD(void, open_in_site, (PluginCtx&, std::string_view), (override));
    MOCK_METHOD(std::vector<project::ProjectTag>, address_candidates, (std::string_view), (override));
    MOCK_METHOD(hvx_core::Result<project::ProjectTag>, parse_address, (PluginCtx&, std::string_view, std::string_view),
                (override));
    MOCK_METHOD(hvx_core::Status, write_tag, (PluginCtx&, const project::ProjectTag&, const TagValue&), (override));
    MOCK_METHOD(std::optional<SourceView>, describe_address, (const project::ProjectTag&), (override));
};

struct ShellFixture {
    // One mock plug-in per kind given, in that order (the registry keeps kind order).
    explicit ShellFixture(std::vector<std::pair<ProtocolKind, std::vector<ConnectionSummary>>> kinds = {},
                          tessel_ui::testing::HarnessOptions options = {})
        : harness_options(options) {
        std::vector<PluginEntry> entries;
        for (auto& [kind, listed] : kinds) {
            auto plugin = std::make_unique<NiceMock<ShellMock>>(kind, std::move(listed));
            mocks.push_back(plugin.get());
            entries.push_back(PluginEntry{std::move(plugin), false});
        }
        project::Project project;
        project.name = "Test";
        project.default_file_name = "test.hvx.yaml";
        app = std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project),
                                           Settings{}, std::nullopt);
        app->set_clocks({.monotonic = [this] { return mono; }, .wall_ms = [this] { return wall_ms; }});
    }

    // The harness, made on first use (building its font atlas takes a while).
    tessel_ui::testing::Harness& harness() {
        if (!harness_) harness_ = std::make_unique<tessel_ui::testing::Harness>(harness_options);
        return *harness_;
    }
    // One frame of the whole shell.
    void frame() {
        harness().frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    }
    void advance(std::chrono::milliseconds ms) {
        wall_ms += std::uint64_t(ms.count());
        mono += ms;
    }

    tessel_ui::testing::HarnessOptions harness_options;
    std::unique_ptr<tessel_ui::testing::Harness> harness_;
    std::vector<NiceMock<ShellMock>*> mocks;
    std::unique_ptr<frame::App> app;
    std::uint64_t wall_ms = 1'700'000'000'000;
    frame::SettingsWriter::Clock::time_point mono{std::chrono::seconds(1000)};
};

// The pointer over the whole shell: each step is followed by one frame, so a click takes three.
struct Pointer {
    ShellFixture& shell;

    void move(ImVec2 p) {
        shell.harness().move_mouse(p);
        shell.frame();
    }
    void down(int button = 0) {
        shell.harness().mouse_down(button);
        shell.frame();
    }
    void up(int button = 0) {
        shell.harness().mouse_up(button);
        shell.frame();
    }
    void click(ImVec2 p) {
        move(p);
        down();
        up();
    }
    // A primary click at the centre of the item `id` of the last frame.
    void click(std::string_view id) { click(shell.harness().rect(id).centre()); }
    // Frames without input, for popups and layout to settle.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) shell.frame();
    }
};

// The shell and a pointer with the steps a window test takes, each followed by the frames that let the
// window settle; a test fixture derives from it beside ::testing::Test.
struct ShellDriver {
    using Kinds = std::vector<std::pair<ProtocolKind, std::vector<ConnectionSummary>>>;

    explicit ShellDriver(Kinds kinds) : shell(std::move(kinds)) {}

    ShellFixture shell;
    Pointer pointer{shell};

    tessel_ui::testing::Harness& h() { return shell.harness(); }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) shell.frame();
    }
    // A primary click on the item `id`, which the last frame must have drawn.
    void click(std::string_view id) {
        ASSERT_TRUE(h().item(id)) << id;
        pointer.click(id);
        frames();
    }
    // An action queued as a view would queue it, then drawn.
    void act(AppAction action) {
        shell.app->queue(std::move(action));
        frames();
    }
};

// A tab key of a connection's view.
inline TabKey view_of(std::string connection, std::string kind = "device") {
    return TabKey::with_target(std::move(kind), std::move(connection));
}

}  // namespace halvex_test
