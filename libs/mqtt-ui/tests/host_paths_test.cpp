/*
 * Checks where the plugin keeps its connections file and its recordings, given the host's folders
 * and a lookup for environment variables. Both are passed in, so no case depends on the real
 * environment.
 */
#include <mqtt_ui/plugin/host_paths.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <unistd.h>

namespace {

using std::filesystem::path;

TEST(MqttPaths, PreferTheRecordingsVariableThenTheApplicationFolders) {
    struct Case {
        const char* name;
        std::optional<halvex::HostFolders::App> app;
        std::map<std::string, std::string> env;
        std::optional<path> connections;
        path recordings;
    };
    const halvex::HostFolders::App app{"/c/halvex", "/d/halvex"};
    // The variable moves only the recordings. Without application folders there is no connections
    // file, while recordings still get a place: a temporary folder whose name ends in the
    // effective user id, which keeps users apart.
    const Case cases[] = {
        {"app_folders", app, {}, path("/c/halvex/mqtt/connections.json"), "/d/halvex/mqtt/recordings"},
        {"variable_wins", app, {{"MQTT_UI_RECORDINGS_DIR", "/rec"}}, path("/c/halvex/mqtt/connections.json"), "/rec"},
        {"variable_without_app_folders", std::nullopt, {{"MQTT_UI_RECORDINGS_DIR", "/rec"}}, std::nullopt, "/rec"},
        {"empty_variable", app, {{"MQTT_UI_RECORDINGS_DIR", ""}}, path("/c/halvex/mqtt/connections.json"), "/d/halvex/mqtt/recordings"},
        {"nothing", std::nullopt, {}, std::nullopt, fmt::format("/tmpdir/halvex-mqtt-recordings-{}", ::geteuid())},
    };
    for (const auto& c : cases) {
        // Tells an unset variable (nullopt) from an empty one, which must nevertheless have the
        // same effect as unset.
        const auto env = [&c](const char* name) -> std::optional<std::string> {
            if (auto found = c.env.find(name); found != c.env.end()) return found->second;
            return std::nullopt;
        };
        const auto paths = mqtt_ui::plugin::paths_in({c.app, "/work", "/tmpdir"}, env);
        EXPECT_EQ(paths.connections_file, c.connections) << c.name;
        EXPECT_EQ(paths.recordings, c.recordings) << c.name;
    }
}

}  // namespace
