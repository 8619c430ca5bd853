/*
 * Checks the folders handed to the built-in plug-ins, and the plug-ins that the factories build.
 * The folder test works on made-up environments passed in as callables. The factory test instead
 * sets real environment variables, builds and shuts down each plug-in in turn, and then looks at
 * the files left in a temporary configuration folder. Those variables therefore have to be set
 * before the factories run.
 */
#include "plugins.hpp"
#include "registry/builtin.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>


#include <filesystem>

#include <map>

namespace {

using namespace halvex;
using std::filesystem::path;

struct Env {
    std::map<std::string, std::string> values;
    std::optional<std::string> account_home;

    // The returned callable captures this, so the Env must outlive it. The rows of the table below
    // do.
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

TEST(BuiltinFolders, TheHostFoldersFollowTheApplicationFolders) {
    struct Case {
        const char* name;
        Env env;
        // nullopt covers the application folders only: the working and temporary folders are still
        // expected when no home is known.
        std::optional<HostFolders::App> app;
    };
    const Case cases[] = {
        {"config_dir", {{{"HALVEX_CONFIG_DIR", "/tmp/x"}, {"HOME", "/home/u"}}, {}}, HostFolders::App{"/tmp/x", "/tmp/x"}},
        {"home", {{{"HOME", "/home/u"}}, {}},
         HostFolders::App{"/home/u/.config/halvex", "/home/u/.local/share/halvex"}},
        {"account_home", {{}, "/var/lib/op"},
         HostFolders::App{"/var/lib/op/.config/halvex", "/var/lib/op/.local/share/halvex"}},
        {"no_home", {{}, {}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const HostFolders folders = resolve_host_folders(c.env.lookup(), c.env.home(), "/work", "/tmpdir");
        // Ends the test when just one side has a value, as the block below dereferences both.
        ASSERT_EQ(folders.app.has_value(), c.app.has_value()) << c.name;
        if (c.app) {
            EXPECT_EQ(folders.app->config, c.app->config) << c.name;
            EXPECT_EQ(folders.app->data, c.app->data) << c.name;
        }
        EXPECT_EQ(folders.working, "/work") << c.name;
        EXPECT_EQ(folders.temporary, "/tmpdir") << c.name;
    }
}

TEST(BuiltinFactories, OfferModbusOpcUaAndMqttInThatOrder) {
    hvx_test::TempDir config;
    hvx_test::ScopedEnv dir("HALVEX_CONFIG_DIR", config.path().string());
    hvx_test::ScopedEnv bench_port("OPC_UI_SIM_PORT", "0");  // never the bench's own port 4841 in a test
    auto factories = plugin_factories();
    // The calls below index up to 2, so a shorter list must stop the test here.
    ASSERT_EQ(factories.real.size(), 3u);
    auto modbus = factories.real[0]();
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->kind(), ProtocolKind::Modbus);
    EXPECT_EQ(modbus->blurb(), "RTU, TCP and RTU over TCP");
    EXPECT_EQ(modbus->icon(), protocol_icon(ProtocolKind::Modbus));
    modbus->shutdown();
    auto opcua = factories.real[1]();
    ASSERT_NE(opcua, nullptr);
    EXPECT_EQ(opcua->kind(), ProtocolKind::OpcUa);
    EXPECT_EQ(opcua->icon(), protocol_icon(ProtocolKind::OpcUa));
    EXPECT_EQ(opcua->blurb(), protocol_blurb(ProtocolKind::OpcUa));
    opcua->shutdown();
    EXPECT_TRUE(std::filesystem::exists(config.path() / "pki" / "own" / "cert.der"))
        << "the OPC UA plug-in keeps its PKI folder in the base folder";
    auto mqtt = factories.real[2]();
    ASSERT_NE(mqtt, nullptr);
    EXPECT_EQ(mqtt->kind(), ProtocolKind::Mqtt);
    EXPECT_EQ(mqtt->blurb(), "3.1.1 and 5, TLS, Sparkplug B") << "the protocol picker's line comes from the contract's table";
    EXPECT_EQ(mqtt->icon(), protocol_icon(ProtocolKind::Mqtt));
    EXPECT_TRUE(mqtt->connections().empty()) << "no sample connections on a first start";
    // Looked up before shutdown(), so this covers a plug-in that has only been built: doing so
    // must not write a connections file.
    EXPECT_FALSE(std::filesystem::exists(config.path() / "mqtt" / "connections.json"));
    mqtt->shutdown();
    // By now the Modbus plug-in has been both built and shut down, so the check holds whichever of
    // the two steps wrote the file.
    EXPECT_TRUE(std::filesystem::exists(config.path() / "modbus" / "connections.json"))
        << "the Modbus plug-in keeps its files in the configuration folder's \"modbus\"";
    EXPECT_TRUE(factories.demo) << "the demo stays for a protocol whose plug-in is missing";
    // Tells milliseconds from seconds: a Unix time in seconds is around 1.7 billion and would fall
    // far short of this bound.
    EXPECT_GT(wall_clock_ms(), 1'600'000'000'000);
}

}  // namespace
