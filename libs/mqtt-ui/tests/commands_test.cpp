// The MQTT plug-in's command texts: what each text means (a table), and deleting a connection:
// its tabs close, its saved secrets go even when no secrets worker ran yet, and a failed store
// write still removes it.
#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
using namespace mqtt_ui::proto;
using namespace mqtt_ui::plugin::commands;
using mqtt_ui::plugin::WorkspaceTab;

// Each row pairs a text with the command parse must give, std::nullopt meaning that the text is
// refused. A refused text differs from an accepted one whose last part is unusable: "subs:line-a"
// is refused, while "subs:line-a:-1" still opens the Subs tab, with nothing selected in it.
TEST(Commands, TextsAndWhatTheyMean) {
    struct Case {
        const char* text;
        std::optional<Command> command;
    };
    // Only the leading colons split a text, so what follows may hold colons itself:
    // "topic:line-a:plant/a:b/c" keeps "plant/a:b/c" whole. A subscription number is normalised,
    // so "+7" becomes "7", and 4294967296, one more than 32 bits can hold, selects nothing. Number
    // 0 counts only together with a filter after it. For a rebirth the slash separates group from
    // node, so "Plant:2/Edge:1" gives node "Edge:1" in group "Plant:2".
    const std::vector<Case> cases{
        {"map:Cold store: line 2", OpenMap{"Cold store: line 2"}},
        {"sim", StartSimulator{}},
        {"sim:anything", StartSimulator{}},
        {"subs:line-a:7", OpenTab{"line-a", WorkspaceTab::Subs, "7"}},
        {"subs:line-a:+7", OpenTab{"line-a", WorkspaceTab::Subs, "7"}},
        {"subs:line-a:4294967296", OpenTab{"line-a", WorkspaceTab::Subs, std::nullopt}},
        {"subs:line-a:-1", OpenTab{"line-a", WorkspaceTab::Subs, std::nullopt}},
        {"subs:line-a:0:secret/#", OpenTab{"line-a", WorkspaceTab::Subs, "0:secret/#"}},
        {"subs:line-a:0:", OpenTab{"line-a", WorkspaceTab::Subs, std::nullopt}},
        {"subs:line-a", std::nullopt},
        {"open:line-a:packets", OpenTab{"line-a", WorkspaceTab::Packets, std::nullopt}},
        {"open:line-a:PACKETS", std::nullopt},
        {"open:line-a:sim", OpenTab{"line-a", WorkspaceTab::Sim, std::nullopt}},
        {"topic:line-a:plant/a:b/c", OpenTab{"line-a", WorkspaceTab::Topics, "plant/a:b/c"}},
        {"sparkplug:line-a:Plant:Edge1", OpenTab{"line-a", WorkspaceTab::Sparkplug, "Plant:Edge1"}},
        {"session:line-a", OpenTab{"line-a", WorkspaceTab::Session, std::nullopt}},
        {"rebirth:line-a:Edge1", Rebirth{"line-a", "Edge1", std::nullopt}},
        {"rebirth:line-a:Plant/Edge1", Rebirth{"line-a", "Edge1", "Plant"}},
        {"rebirth:line-a:Plant:2/Edge:1", Rebirth{"line-a", "Edge:1", "Plant:2"}},
        {"rebirth:line-a", std::nullopt},
        {"discover", Discover{}},
        {"Connect:line-a", std::nullopt},
        {"unknown:x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = parse(c.text);
        // Presence is compared first because the lines below dereference both optionals. Two empty
        // ones agree, and the row ends there.
        ASSERT_EQ(got.has_value(), c.command.has_value()) << c.text;
        if (!got) continue;
        // Equal indexes mean both variants hold the same alternative, so the std::get calls below
        // cannot throw. For StartSimulator and Discover, which the table writes without values,
        // this is the whole comparison.
        ASSERT_EQ(got->index(), c.command->index()) << c.text;
        if (const auto* tab = std::get_if<OpenTab>(&*got)) {
            EXPECT_EQ(*tab, std::get<OpenTab>(*c.command)) << c.text;
        }
        if (const auto* map = std::get_if<OpenMap>(&*got)) {
            EXPECT_EQ(map->name, std::get<OpenMap>(*c.command).name) << c.text;
        }
        if (const auto* r = std::get_if<Rebirth>(&*got)) {
            EXPECT_EQ(*r, std::get<Rebirth>(*c.command)) << c.text;
        }
    }
    // These commands take one argument, the connection id, so a colon inside it must not split it:
    // "edit:a:b" is for connection "a:b".
    for (const char* id : {"edit", "delete", "record", "connect", "publish", "disconnect"}) {
        const auto got = parse(std::string(id) + ":a:b");
        ASSERT_TRUE(got) << id;
        std::visit([&](const auto& c) {
            // std::visit instantiates the lambda for every alternative of Command, so the member
            // access has to be compiled out for those that have no id.
            if constexpr (requires { c.id; }) {
                EXPECT_EQ(c.id, "a:b") << id << " takes the whole argument";
            }
        }, *got);
    }
}

// Notation ids are case-sensitive: "hex" is known and "Hex" is not.
TEST(Commands, NotationIds) {
    EXPECT_EQ(notation_value("decoded"), mqtt_ui::plugin::PayloadNotation::Decoded);
    EXPECT_EQ(notation_value("text"), mqtt_ui::plugin::PayloadNotation::Text);
    EXPECT_EQ(notation_value("hex"), mqtt_ui::plugin::PayloadNotation::Hex);
    EXPECT_EQ(notation_value("Hex"), std::nullopt);
    hvx_test::TempDir dir;
    MqttPlugin plugin{{std::nullopt, dir / "rec"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    plugin.set_notation("hex");
    // An unknown id must leave the earlier choice standing, which is why "hex" is set first and
    // still expected afterwards.
    plugin.set_notation("binary");
    EXPECT_EQ(plugin.notation_options()->current, "hex");
}

// Derives the texts from the id, so deleting "a" is announced as "Line a deleted".
mqtt_ui::store::Profile named(std::string id) {
    mqtt_ui::store::Profile p;
    p.id = id;
    p.name = "Line " + id;
    p.url = "mqtt://127.0.0.1:1883";
    p.identity = mqtt_ui::store::Username{"ops"};
    return p;
}

// Searches the requests recorded in the fixture for a toast with exactly this title; requests of
// other kinds are skipped.
bool has_toast(const halvex_test::CtxFixture& f, std::string_view title) {
    return std::any_of(f.requests.begin(), f.requests.end(), [&](const halvex::PluginRequest& r) {
        const auto* t = std::get_if<halvex::request::ShowToast>(&r);
        return t && t->title == title;
    });
}

// Waits for the secrets worker to remove `name`.
bool erased_soon(hvx_core::SecretStore& secrets, const std::string& name) {
    // The erasing happens on another thread, so the check polls every 5 ms and gives up after 5 s.
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < give_up) {
        auto read = secrets.read(name);
        // The read has two levels: it must succeed, and the value it returns must be empty. A
        // failed read is no proof of removal and is simply tried again.
        if (read && !*read) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(Commands, DeleteBeforeAnyWorkerStillRemovesTheSecrets) {
    hvx_test::TempDir dir;
    // Without a connections file no worker starts for password reads.
    MqttPlugin plugin{{std::nullopt, dir / "rec"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    // The profiles go straight into the store, past the plug-in's own commands, so "delete:a" is
    // the first command it runs.
    PluginProbe::store(plugin).profiles = {named("a"), named("b")};
    halvex_test::CtxFixture f;
    // Entries are keyed by connection id. Both kinds of secret are written for "a", since deleting
    // has to remove the passphrase as well as the password, and "b" gets one that must survive.
    ASSERT_TRUE(f.secrets.write("mqtt/a/password", hvx_core::Secret("pw")));
    ASSERT_TRUE(f.secrets.write("mqtt/a/client-key-passphrase", hvx_core::Secret("kp")));
    ASSERT_TRUE(f.secrets.write("mqtt/b/password", hvx_core::Secret("other")));

    plugin.run_command(f.ctx, "delete:a");
    ASSERT_EQ(PluginProbe::store(plugin).profiles.size(), 1u);
    EXPECT_EQ(PluginProbe::store(plugin).profiles[0].id, "b");
    EXPECT_TRUE(has_toast(f, "Line a deleted"));
    EXPECT_TRUE(std::any_of(f.requests.begin(), f.requests.end(), [](const halvex::PluginRequest& r) {
        const auto* c = std::get_if<halvex::request::CloseTabsOf>(&r);
        return c && c->connection == "a";
    }));
    EXPECT_TRUE(erased_soon(f.secrets, "mqtt/a/password"));
    EXPECT_TRUE(erased_soon(f.secrets, "mqtt/a/client-key-passphrase"));
    auto other = f.secrets.read("mqtt/b/password");
    ASSERT_TRUE(other && *other) << "only the deleted connection's entries go";
    // The fixture is declared after the plug-in and is therefore destroyed before it, so the
    // shutdown is called while the fixture's secret store still exists.
    plugin.shutdown();
}

TEST(Commands, DeleteWhoseStoreWriteFailsStillRemovesIt) {
    hvx_test::TempDir dir;
    // "blocker" is an ordinary file, so no connections.json can be created beneath it and the
    // write fails without any change to permissions.
    hvx_test::write_text(dir / "blocker", "a file where the folder should be");
    MqttPlugin plugin{{dir / "blocker" / "connections.json", dir / "rec"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    PluginProbe::store(plugin).profiles = {named("a")};
    halvex_test::CtxFixture f;
    ASSERT_TRUE(f.secrets.write("mqtt/a/password", hvx_core::Secret("pw")));
    plugin.run_command(f.ctx, "delete:a");
    EXPECT_TRUE(has_toast(f, "Not deleted"));
    // The toast reports the failure, yet the profile is gone from memory and its password is
    // erased as well.
    EXPECT_TRUE(PluginProbe::store(plugin).profiles.empty());
    EXPECT_TRUE(erased_soon(f.secrets, "mqtt/a/password"));
    plugin.shutdown();
}

// The profile exists but was never connected, so the command must leave no request at all, neither
// a toast nor a tab change.
TEST(Commands, DisconnectOfAConnectionThatIsNotUpSaysNothing) {
    hvx_test::TempDir dir;
    MqttPlugin plugin{{std::nullopt, dir / "rec"}, mqtt_ui::plugin::PluginOptions{.start_engine = false}};
    PluginProbe::store(plugin).profiles = {named("a")};
    halvex_test::CtxFixture f;
    plugin.run_command(f.ctx, "disconnect:a");
    EXPECT_TRUE(f.requests.empty());
}

}  // namespace
