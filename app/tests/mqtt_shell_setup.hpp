// The shell over the real MQTT plug-in, for the MQTT shell test and look program: without its engine,
// one saved connection that logs in over TLS with a client certificate made at run time with the
// openssl command line and valid for five more days; with its engine, the sample connections and the
// bench broker.
#pragma once

#include "app_probe.hpp"

#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace halvex_test {

// False when openssl could not make the certificate.
inline bool make_client_certificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    const std::string make = fmt::format(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 5 -subj /CN=ops-client "
        "-keyout '{}' -out '{}' > /dev/null 2>&1",
        key.string(), cert.string());
    return std::system(make.c_str()) == 0;
}

// The application over one plug-in and an empty project.
inline std::unique_ptr<halvex::frame::App> shell_over(std::unique_ptr<halvex::Protocol> plugin) {
    using namespace halvex;
    std::vector<PluginEntry> entries;
    entries.push_back(PluginEntry{std::move(plugin), false});
    project::Project project;
    project.name = "Test";
    project.default_file_name = "test.hvx.yaml";
    return std::make_unique<frame::App>(Registry::from_entries(std::move(entries)), std::move(project), Settings{}, std::nullopt);
}

// The application with the "line" connection saved in `dir`, its Topics tab open and the side panel
// on the Problems section.
inline std::unique_ptr<halvex::frame::App> mqtt_shell(const std::filesystem::path& dir, const std::filesystem::path& cert) {
    using namespace halvex;
    mqtt_ui::store::Profile p;
    p.id = "line";
    p.name = "Line 3";
    p.initials = "L3";
    p.color = "#1E9AA6";
    p.url = "mqtts://127.0.0.1:1";
    p.tls = mqtt_ui::store::Tls{};
    p.identity = mqtt_ui::store::Certificate{cert.string(), cert.string()};
    hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store::store_text({p}));
    auto app = shell_over(std::make_unique<mqtt_ui::plugin::MqttPlugin>(
        mqtt_ui::plugin::Paths{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"},
        mqtt_ui::plugin::PluginOptions{.start_engine = false}));
    app->open_tab(mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "line"));
    AppProbe::side(*app).set_layout(SideSection::Problems, true);
    return app;
}

// The sample connections saved, with the engine running and the bench broker starting; the
// simulator's connection is expanded in the explorer and its Topics tab open.
inline std::unique_ptr<halvex::frame::App> mqtt_live_shell(const std::filesystem::path& dir, mqtt_ui::plugin::MqttPlugin*& plugin) {
    hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store::store_text(mqtt_ui::store::sample_profiles()));
    auto made = std::make_unique<mqtt_ui::plugin::MqttPlugin>(mqtt_ui::plugin::Paths{dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"});
    plugin = made.get();
    mqtt_ui_test::PluginProbe::start_simulator(*plugin);
    auto app = shell_over(std::move(made));
    AppProbe::explorer(*app).expanded = {"s:bench", "c:mqsim"};
    app->open_tab(mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "mqsim"));
    AppProbe::side(*app).set_layout(halvex::SideSection::Explorer, true);
    return app;
}

}  // namespace halvex_test
