// Application creation: the project it opens, the one notice it prepares (a crash of an earlier run
// beats a project that did not open, and is announced once), and the state it starts from.
#include "frame/app.hpp"
#include "frame_fixture.hpp"
#include "app_probe.hpp"
#include "log_capture.hpp"

#include <hvx_test/support.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace halvex_test {
namespace {

using namespace halvex;

Registry two_sites() {
    FakeRegistry fakes({{ProtocolKind::Modbus,
                         {named("a", "A", "bench", ProtocolKind::Modbus), named("b", "B", "bench", ProtocolKind::Modbus),
                          named("c", "C", "hall", ProtocolKind::Modbus)}}});
    return std::move(fakes.registry);
}

// A plug-in library's view of the shell: the registry knows no plug-in of its own, so a list that holds
// one mock plug-in and no demo gives an application with that plug-in alone, which draws and ticks it.
TEST(AppCreate, BuildsFromAFactoryListThatHoldsOnlyAMockPlugIn) {
    testing::NiceMock<MockProtocol>* mock = nullptr;
    PluginFactories factories;
    factories.real.push_back([&]() -> std::unique_ptr<Protocol> {
        auto plugin = std::make_unique<testing::NiceMock<MockProtocol>>(
            ProtocolKind::Mqtt, std::vector<ConnectionSummary>{named("m", "Meter", "hall", ProtocolKind::Mqtt)});
        mock = plugin.get();
        return plugin;
    });
    Registry registry = Registry::build(factories, 1'700'000'000'000);
    ASSERT_EQ(registry.plugins().size(), 1u);
    ASSERT_NE(mock, nullptr);
    EXPECT_EQ(registry.plugin(0), mock);
    EXPECT_FALSE(registry.index_of_kind(ProtocolKind::Modbus)) << "no demo fills the other kinds";

    tessel_ui::testing::Harness harness({.install_theme = false});
    auto app = frame::App::create(std::move(registry), {}, Settings{}, std::nullopt, harness.ctx(), {});
    // A frame whose first pass meets a font size the atlas lacks is laid out again, and each pass
    // runs the pump: two frames tick the plug-in at least twice.
    EXPECT_CALL(*mock, tick(testing::_, testing::_)).Times(testing::AtLeast(2));
    for (int i = 0; i < 2; ++i) harness.frame_raw([&](tessel_ui::Context& ctx) { app->update(ctx); });
    EXPECT_EQ(app->registry().connections().size(), 1u);
    EXPECT_TRUE(app->explorer().expanded.contains("s:hall")) << "the mock's site shows in the explorer";

    // The file chooser reaches the plug-ins through their context once the shell has one.
    EXPECT_EQ(app->shell_ctx().file_chooser, nullptr);
    AppProbe::file_chooser(*app) = [](const FileRequest&) -> FileAnswer { return std::nullopt; };
    EXPECT_EQ(app->shell_ctx().file_chooser, &AppProbe::file_chooser(*app));

    // The only plug-in starts new connections: no protocol picker.
    EXPECT_CALL(*mock, open_connection(testing::_, testing::Eq(std::nullopt)));
    app->queue(frame::act::NewConnection{});
    app->drain_actions();
    EXPECT_FALSE(app->picker().is_open());
}

TEST(AppCreate, ACrashBeatsABrokenProjectOnceThenTheProjectsNoticeShows) {
    hvx_test::TempDir dir;
    const std::filesystem::path crash = dir / "data" / "crash";
    std::filesystem::create_directories(crash);
    hvx_test::write_text(crash / "seen", "100");
    hvx_test::write_text(crash / "crash-100.txt", "old");
    hvx_test::write_text(crash / "crash-250.txt", "new");

    Settings settings;
    settings.last_project = (dir / "gone.hvx.yaml").string();
    settings.side = "recordings";
    settings.side_visible = false;
    settings.dark = false;
    frame::StartupPlaces places{dir / "data", dir.path().string(), std::string(), std::nullopt};
    tessel_ui::testing::Harness harness({.install_theme = false});

    auto first = frame::App::create(two_sites(), {}, settings, std::nullopt, harness.ctx(), places);
    ASSERT_TRUE(first->notice());
    EXPECT_EQ(first->notice()->title, "Halvex closed unexpectedly");
    EXPECT_EQ(first->notice()->body, "~/data/crash/crash-250.txt");
    EXPECT_EQ(hvx_test::read_text(crash / "seen"), "250");
    EXPECT_EQ(first->project().name, project::Project::sample().name) << "the sample stands in";
    EXPECT_EQ(first->settings().last_project, settings.last_project) << "the broken path stays";
    EXPECT_EQ(first->side().section(), SideSection::Recordings);
    EXPECT_FALSE(first->side().visible());
    EXPECT_FALSE(first->dark());
    EXPECT_FALSE(harness.ctx().dark()) << "the theme is installed as the settings say";
    EXPECT_EQ(first->explorer().expanded, (std::set<std::string, std::less<>>{"s:bench", "s:hall"}));
    EXPECT_EQ(AppProbe::decoder(*first).id, "auto");
    EXPECT_EQ(AppProbe::ready_file(*first), std::nullopt) << "an empty variable counts as unset";

    places.ready_variable = (dir / "ready").string();
    LogCapture log;
    auto second = frame::App::create(two_sites(), {.scene = std::nullopt, .dark = true}, settings, std::nullopt, harness.ctx(), places);
    ASSERT_TRUE(second->notice());
    EXPECT_EQ(second->notice()->title, "The last project could not be opened");
    EXPECT_EQ(second->notice()->body, "~/gone.hvx.yaml: No such file or directory")
        << "the file and the loader's reason";
    const auto warned = log.matching("the last project could not be opened");
    ASSERT_EQ(warned.size(), 1u) << log.all();
    EXPECT_NE(warned[0].find("WARN"), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find(*settings.last_project), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find("No such file or directory"), std::string::npos) << warned[0];
    EXPECT_TRUE(second->dark()) << "the start options' theme overrides the settings";
    EXPECT_EQ(AppProbe::ready_file(*second), dir / "ready");

    // Without the application folders there is no crash announcement.
    settings.last_project.reset();
    hvx_test::write_text(crash / "crash-300.txt", "newer");
    auto third = frame::App::create(two_sites(), {}, settings, std::nullopt, harness.ctx(), {});
    EXPECT_FALSE(third->notice());
    EXPECT_EQ(hvx_test::read_text(crash / "seen"), "250");
}

}  // namespace
}  // namespace halvex_test
