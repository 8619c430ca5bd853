#include "plugins.hpp"
#include "registry/builtin.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include <map>
#include <unistd.h>

namespace {

using namespace halvex;
using std::filesystem::path;

struct Env {
    std::map<std::string, std::string> values;
    std::optional<std::string> account_home;

    EnvLookup lookup() const {
        return [this](const char* name) -> std::optional<std::string> {
            if (auto found = values.find(name); found != values.end()) return found->second;
            return std::nullopt;
        };
    }
    std::function<std::optional<std::string>()> home() const {
        return [this] { return account_home; };
    }
};

TEST(BuiltinFolders, ModbusFoldersFollowTheApplicationFolders) {
    struct Case {
        const char* name;
        Env env;
        path config, maps, recordings;
    };
    const Case cases[] = {
        {"config_dir", {{{"HALVEX_CONFIG_DIR", "/tmp/x"}, {"HOME", "/home/u"}}, {}},
         "/tmp/x/modbus", "/tmp/x/modbus/maps", "/tmp/x/modbus/recordings"},
        {"home", {{{"HOME", "/home/u"}}, {}},
         "/home/u/.config/halvex/modbus", "/home/u/.local/share/halvex/modbus/maps",
         "/home/u/.local/share/halvex/modbus/recordings"},
        {"absolute_xdg", {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}}, {}},
         "/c/halvex/modbus", "/d/halvex/modbus/maps", "/d/halvex/modbus/recordings"},
        {"relative_xdg_ignored", {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, {}},
         "/home/u/.config/halvex/modbus", "/home/u/.local/share/halvex/modbus/maps",
         "/home/u/.local/share/halvex/modbus/recordings"},
        {"account_home", {{}, "/var/lib/op"},
         "/var/lib/op/.config/halvex/modbus", "/var/lib/op/.local/share/halvex/modbus/maps",
         "/var/lib/op/.local/share/halvex/modbus/recordings"},
        {"no_home", {{}, {}},
         "/work/halvex-data/modbus", "/work/halvex-data/modbus/maps", "/work/halvex-data/modbus/recordings"},
    };
    for (const auto& c : cases) {
        auto folders = resolve_modbus_folders(c.env.lookup(), c.env.home(), "/work");
        EXPECT_EQ(folders.config, c.config) << c.name;
        EXPECT_EQ(folders.maps, c.maps) << c.name;
        EXPECT_EQ(folders.recordings, c.recordings) << c.name;
    }
    Env with_dir{{{"HALVEX_CONFIG_DIR", "/tmp/x"}}, {}};
    EXPECT_EQ(resolve_modbus_folders(with_dir.lookup(), with_dir.home(), "/w").known_hosts(),
              "/tmp/x/modbus/ssh_known_hosts.json");
    Env nothing;
    EXPECT_EQ(resolve_modbus_folders(nothing.lookup(), nothing.home(), path()).config, "halvex-data/modbus");
}

TEST(BuiltinFolders, MqttPathsPreferTheRecordingsVariable) {
    struct Case {
        const char* name;
        Env env;
        std::optional<path> connections;
        std::optional<path> maps;
        path recordings;
    };
    const Case cases[] = {
        {"config_dir", {{{"HALVEX_CONFIG_DIR", "/tmp/x"}}, {}},
         path("/tmp/x/mqtt/connections.json"), path("/tmp/x/mqtt/maps"), "/tmp/x/mqtt/recordings"},
        {"variable_wins", {{{"HALVEX_CONFIG_DIR", "/tmp/x"}, {"MQTT_UI_RECORDINGS_DIR", "/rec"}}, {}},
         path("/tmp/x/mqtt/connections.json"), path("/tmp/x/mqtt/maps"), "/rec"},
        {"home", {{{"HOME", "/home/u"}}, {}},
         path("/home/u/.config/halvex/mqtt/connections.json"), path("/home/u/.config/halvex/mqtt/maps"),
         "/home/u/.local/share/halvex/mqtt/recordings"},
        {"no_home", {{}, {}}, std::nullopt, std::nullopt, fmt::format("/tmpdir/halvex-mqtt-recordings-{}", ::geteuid())},
    };
    for (const auto& c : cases) {
        auto paths = resolve_mqtt_paths(c.env.lookup(), c.env.home(), "/tmpdir");
        EXPECT_EQ(paths.connections_file, c.connections) << c.name;
        EXPECT_EQ(paths.maps, c.maps) << c.name;
        EXPECT_EQ(paths.recordings, c.recordings) << c.name;
    }
}

TEST(MqttConnectionsFile, ReadsBothOuterForms) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t count;
        const char* error;
    };
    const Case cases[] = {
        {"object", R"({"version": 2, "connections": [{"id": "a"}, {"id": "b"}]})", 2, nullptr},
        {"other_keys_skipped", " {\n \"x\": [1], \"connections\": [] , \"y\": null }\n", 0, nullptr},
        {"no_version", R"({"connections": [{}]})", 1, nullptr},
        {"array_form", R"([1, [{"id": "a"}]])", 1, nullptr},
        {"empty_object", "{}", 0, "missing field `connections` at line 1 column 1"},
        {"connections_not_a_list", R"({"connections": {}})", 0,
         "invalid type: map, expected a list of connections at line 1 column 17"},
        {"version_not_an_integer", R"({"version": "2", "connections": []})", 0,
         "invalid type: string \"2\", expected an integer at line 1 column 13"},
        {"repeated_key", R"({"connections": [], "connections": []})", 0,
         "duplicate field `connections` at line 1 column 21"},
        {"array_too_short", "[[]]", 0, "invalid length 1, expected a version and a list of connections at line 1 column 1"},
        {"other_top_level", "5", 0, "invalid type: integer `5`, expected the saved MQTT connections at line 1 column 1"},
    };
    for (const auto& c : cases) {
        auto got = parse_mqtt_connections(c.text);
        if (c.error) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error(), c.error) << c.name;
        } else {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(got->size(), c.count) << c.name;
        }
    }
}

TEST(MqttConnectionsFile, AMissingFileIsNoProblemAndABrokenOneNamesItself) {
    hvx_test::TempDir dir;
    auto missing = read_mqtt_connections(dir / "connections.json");
    EXPECT_TRUE(missing.connections.empty());
    EXPECT_FALSE(missing.problem);

    hvx_test::write_text(dir / "connections.json", "{}");
    auto empty = read_mqtt_connections(dir / "connections.json");
    EXPECT_TRUE(empty.connections.empty());
    ASSERT_TRUE(empty.problem);
    EXPECT_EQ(*empty.problem, (dir / "connections.json").string() + ": missing field `connections` at line 1 column 1");

    hvx_test::write_text(dir / "connections.json", "{\"connections\": [\"\xff\"]}");
    auto not_utf8 = read_mqtt_connections(dir / "connections.json");
    EXPECT_TRUE(not_utf8.connections.empty());
    ASSERT_TRUE(not_utf8.problem);
    EXPECT_EQ(not_utf8.problem->rfind((dir / "connections.json").string() + ": ", 0), 0u);

    hvx_test::write_text(dir / "connections.json", R"({"connections": [{"id": "broker"}]})");
    auto good = read_mqtt_connections(dir / "connections.json");
    EXPECT_FALSE(good.problem);
    ASSERT_EQ(good.connections.size(), 1u);
    EXPECT_EQ(good.connections[0].members[0].value.text, "broker");

    std::filesystem::create_directory(dir / "folder.json");
    auto folder = read_mqtt_connections(dir / "folder.json");
    EXPECT_TRUE(folder.problem);
}

TEST(BuiltinFactories, OfferModbusOpcUaAndMqttInThatOrder) {
    hvx_test::TempDir config;
    hvx_test::ScopedEnv dir("HALVEX_CONFIG_DIR", config.path().string());
    auto factories = plugin_factories();
    ASSERT_EQ(factories.real.size(), 3u);
    // The Modbus and MQTT plug-ins are built; OPC UA is not part of this build yet and gives none.
    auto modbus = factories.real[0]();
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->kind(), ProtocolKind::Modbus);
    modbus->shutdown();
    EXPECT_EQ(factories.real[1](), nullptr);
    auto mqtt = factories.real[2]();
    ASSERT_NE(mqtt, nullptr);
    EXPECT_EQ(mqtt->kind(), ProtocolKind::Mqtt);
    EXPECT_TRUE(mqtt->connections().empty()) << "no sample connections on a first start";
    EXPECT_FALSE(std::filesystem::exists(config.path() / "mqtt" / "connections.json"));
    mqtt->shutdown();
    EXPECT_TRUE(factories.demo) << "the demo stands in for OPC UA";
    EXPECT_GT(wall_clock_ms(), 1'600'000'000'000);
}

}  // namespace
