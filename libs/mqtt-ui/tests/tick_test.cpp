// The frame update against the real engine: the wake filter it hands over, a user-name login that
// takes its password from the secret store through the secrets worker (and a wrong one the broker
// refuses), a password that comes back after its connection changed or went, a recording whose
// connection waits for its password, the repaint at the next whole second while connected, and the
// topic maps following the project's folder.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/dialogs/host.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/sim/sim_config.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/repaint_after.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "seed_samples.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using mqtt_engine::EngineCommand;
using mqtt_ui::plugin::MqttPlugin;

mqtt_ui::plugin::Paths tick_paths(const hvx_test::TempDir& dir) {
    return {dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"};
}

// Workers are refused, so that no recordings scan asks for repaints of its own.
mqtt_ui::plugin::PluginOptions quiet() {
    return mqtt_ui::plugin::PluginOptions{.spawn = [](std::string_view, std::function<void()>) { return false; }};
}

struct Frames {
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // One frame two seconds after the last (past any repaint the last one asked for); the repaint
    // it asked for, if any.
    std::optional<std::chrono::steady_clock::duration> tick(MqttPlugin& plugin) {
        harness.advance(2.0);
        harness.frame_raw([&](tessel_ui::Context& c) { plugin.tick(f.ctx, c); });
        return harness.scheduler().sleep_budget(harness.now());
    }
};

TEST(MqttTick, TheWakeFilterFollowsTheConnectionsOnScreen) {
    hvx_test::TempDir dir;
    mqtt_ui_test::seed_samples(dir / "mqtt" / "connections.json");
    MqttPlugin plugin(tick_paths(dir), quiet());
    ASSERT_TRUE(PluginProbe::engine_running(plugin));
    const auto& shared = *PluginProbe::engine(plugin)->shared();
    Frames frames;
    EXPECT_TRUE(shared.watches("tele")) << "before the first frame every connection wakes the window";
    frames.tick(plugin);
    EXPECT_FALSE(shared.watches("tele")) << "nothing drawn: nothing wakes the window";

    tessel_ui::testing::Harness page;  // the topics page draws its banner
    page.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(frames.f.ctx, mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Topics, "mqsim"), ui); });
    frames.tick(plugin);
    EXPECT_TRUE(shared.watches("mqsim"));
    EXPECT_FALSE(shared.watches("tele"));

    mqtt_ui::subscriptions::SubscribeDialog open;
    open.conn = "tele";
    PluginProbe::dialog_host(plugin).dialog.emplace(std::move(open));
    frames.tick(plugin);
    EXPECT_TRUE(shared.watches("tele")) << "a dialog may show any connection";
    PluginProbe::dialog_host(plugin).dialog.reset();
    PluginProbe::sessions(plugin).mark_shown("mqsim");
    frames.tick(plugin);
    EXPECT_TRUE(shared.watches("mqsim"));
    EXPECT_FALSE(shared.watches("tele")) << "the filter is handed over again once the dialog is gone";
}

TEST(MqttTick, AUserNameLoginTakesItsSavedPasswordAndAWrongOneIsRefused) {
    hvx_test::TempDir dir;
    MqttPlugin plugin(tick_paths(dir), quiet());
    ASSERT_TRUE(PluginProbe::engine_running(plugin));
    const auto& shared = PluginProbe::engine(plugin)->shared();
    auto config = std::make_shared<mqtt_engine::SimConfig>();
    config->credentials = std::pair<std::string, std::string>{"ops", "pump-station-7"};
    config->simulated_clients = false;
    PluginProbe::engine(plugin)->send(EngineCommand{EngineCommand::StartSim{config}});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!PluginProbe::sim_port(plugin) && std::chrono::steady_clock::now() < deadline) shared->changed.wait_for(100ms);
    ASSERT_TRUE(PluginProbe::sim_port(plugin)) << "the bench broker listens";

    Frames frames;
    // line-a keeps the broker's password in the secret store, line-b a wrong one.
    for (const auto& [id, password] : {std::pair{"line-a", "pump-station-7"}, std::pair{"line-b", "pump-station-8"}}) {
        mqtt_ui::store::Profile p;
        p.id = id;
        p.name = id;
        p.site = "bench";
        p.url = fmt::format("mqtt://127.0.0.1:{}", *PluginProbe::sim_port(plugin));
        p.identity = mqtt_ui::store::Username{"ops"};
        p.sparkplug.on = false;
        ASSERT_TRUE(PluginProbe::store(plugin).upsert(p));
        ASSERT_TRUE(frames.f.secrets.write(fmt::format("mqtt/{}/password", id), hvx_core::Secret(password)));
    }
    frames.tick(plugin);  // the secrets worker starts with the application's store
    ASSERT_TRUE(PluginProbe::connect(plugin, "line-a"));
    ASSERT_TRUE(PluginProbe::connect(plugin, "line-b"));

    auto failure_of = [&](std::string_view id) {
        return shared->read([&](const mqtt_engine::shared::State& s) -> std::optional<std::string> {
            const auto* c = s.find(id);
            if (!c || !c->last_failure) return std::nullopt;
            return c->last_failure->text;
        });
    };
    while ((PluginProbe::connection_state(plugin, "line-a") != halvex::LinkState::Connected || !failure_of("line-b")) && std::chrono::steady_clock::now() < deadline) {
        frames.tick(plugin);  // takes the password reads' answers and finishes the connects
        shared->changed.wait_for(50ms);
    }
    EXPECT_EQ(PluginProbe::connection_state(plugin, "line-a"), halvex::LinkState::Connected) << failure_of("line-a").value_or("no failure");
    EXPECT_EQ(failure_of("line-b"), "CONNACK 0x86 Bad User Name or Password · \"bad user name or password\"");
    EXPECT_EQ(PluginProbe::connection_state(plugin, "line-b"), halvex::LinkState::Failed) << "a wrong password is not tried again";
    EXPECT_TRUE(std::none_of(frames.f.requests.begin(), frames.f.requests.end(), [](const halvex::PluginRequest& r) {
        return std::holds_alternative<halvex::request::ShowToast>(r);
    })) << "both reads succeeded";

    // While a connection is up the window redraws when the wall clock's second turns.
    frames.f.ctx.now_ms = 1'766'830'500'250;
    EXPECT_EQ(frames.tick(plugin), hvx_core::repaint_delay(0.75, 0));
    frames.f.ctx.now_ms = 1'766'830'501'000;
    EXPECT_EQ(frames.tick(plugin), hvx_core::repaint_delay(1.0, 0));
    plugin.shutdown();
}

// The desktop's keyring as a user meets it: reads wait on its unlock prompt until the test answers
// it, and entries are written and removed as asked.
class PromptingKeyring final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "PromptingKeyring"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override {
        std::unique_lock lock(mutex_);
        ++reads_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return unlocked_; });
        const auto found = entries_.find(name);
        if (found == entries_.end()) return std::optional<hvx_core::Secret>{};
        return std::optional<hvx_core::Secret>(found->second);
    }
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(std::string(name), value);
        return hvx_core::ok();
    }
    hvx_core::Status erase(std::string_view name) override {
        {
            std::lock_guard lock(mutex_);
            if (const auto found = entries_.find(name); found != entries_.end()) entries_.erase(found);
            ++erases_;
        }
        changed_.notify_all();
        return hvx_core::ok();
    }
    std::uint8_t backend_kind() const override { return hvx_core::memory_backend; }

    // The user unlocks the keyring: waiting reads go on, later ones do not wait.
    void unlock() {
        {
            std::lock_guard lock(mutex_);
            unlocked_ = true;
        }
        changed_.notify_all();
    }
    // Whether a read waits on the prompt within 10 s.
    bool wait_until_prompting() { return wait_until([&] { return reads_ > 0; }); }
    // Whether an entry was removed within 10 s.
    bool wait_until_erased() { return wait_until([&] { return erases_ > 0; }); }

private:
    template <class Pred>
    bool wait_until(Pred pred) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, pred);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, hvx_core::Secret, std::less<>> entries_;
    int reads_ = 0;
    int erases_ = 0;
    bool unlocked_ = false;
};

// The plug-in with the real engine and the bench broker, which takes the user "ops" with the
// password "pump-station-7", in frames whose secret store is a prompting keyring. The recording
// watch's clock stands still unless the test moves it.
struct KeyringBench {
    hvx_test::TempDir dir;
    std::shared_ptr<PromptingKeyring> keyring = std::make_shared<PromptingKeyring>();
    std::chrono::steady_clock::time_point now{};
    MqttPlugin plugin{tick_paths(dir), [this] {
                          mqtt_ui::plugin::PluginOptions options = quiet();
                          options.clock = [this] { return now; };
                          return options;
                      }()};
    tessel_ui::testing::Harness harness;
    std::vector<halvex::PluginRequest> requests;
    halvex::PluginCtx ctx{{}, {}, {}, requests, nullptr, 0, nullptr, *keyring, nullptr, false};

    KeyringBench() {
        auto config = std::make_shared<mqtt_engine::SimConfig>();
        config->credentials = std::pair<std::string, std::string>{"ops", "pump-station-7"};
        config->simulated_clients = false;
        PluginProbe::engine(plugin)->send(EngineCommand{EngineCommand::StartSim{config}});
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!PluginProbe::sim_port(plugin) && std::chrono::steady_clock::now() < deadline) PluginProbe::engine(plugin)->shared()->changed.wait_for(100ms);
    }
    // A prompt left waiting would hold the secrets worker past the test.
    ~KeyringBench() { keyring->unlock(); }

    void tick() {
        harness.advance(2.0);
        harness.frame_raw([&](tessel_ui::Context& c) { plugin.tick(ctx, c); });
    }
    // A user-name login of "ops" to the bench broker, saved.
    mqtt_ui::store::Profile save_login(std::string id, std::string url) {
        mqtt_ui::store::Profile p;
        p.id = std::move(id);
        p.name = p.id;
        p.site = "bench";
        p.url = std::move(url);
        p.identity = mqtt_ui::store::Username{"ops"};
        p.sparkplug.on = false;
        if (p.url.starts_with("mqtts://")) p.tls = mqtt_ui::store::Tls{};
        EXPECT_TRUE(PluginProbe::store(plugin).upsert(p));
        return p;
    }
    bool has_session(std::string_view id) const {
        return PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& s) { return s.find(id) != nullptr; });
    }
    std::optional<std::string> failure_of(std::string_view id) const {
        return PluginProbe::engine(plugin)->shared()->read([&](const mqtt_engine::shared::State& s) -> std::optional<std::string> {
            const auto* c = s.find(id);
            if (!c || !c->last_failure) return std::nullopt;
            return c->last_failure->text;
        });
    }
    const halvex::request::ShowToast* toast(std::string_view title) const {
        for (const auto& r : requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r); t && t->title == title) return t;
        return nullptr;
    }
    // Frames until `done`, for at most 20 s.
    bool tick_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            tick();
            PluginProbe::engine(plugin)->shared()->changed.wait_for(50ms);
        }
        return done();
    }
};

// Connect waits on the keyring's prompt; meanwhile the user turns certificate verification off
// and saves. The password that comes back then is not sent over the unverified channel.
TEST(MqttTick, APasswordReadAfterTheConnectionChangedPassesThePasswordGuardAgain) {
    KeyringBench b;
    ASSERT_TRUE(PluginProbe::sim_port(b.plugin)) << "the bench broker listens";
    mqtt_ui::store::Profile line = b.save_login("line", fmt::format("mqtts://127.0.0.1:{}", *PluginProbe::sim_port(b.plugin)));
    ASSERT_TRUE(b.keyring->write("mqtt/line/password", hvx_core::Secret("pump-station-7")));
    b.tick();  // the secrets worker starts with the keyring
    b.plugin.run_command(b.ctx, "connect:line");
    ASSERT_TRUE(b.keyring->wait_until_prompting());
    line.tls->verify = false;
    ASSERT_TRUE(PluginProbe::store(b.plugin).upsert(line));
    b.keyring->unlock();

    EXPECT_TRUE(b.tick_until([&] { return b.toast("Not connected") || b.has_session("line"); }));
    const auto* refused = b.toast("Not connected");
    ASSERT_TRUE(refused) << "the refusal is shown";
    EXPECT_EQ(refused->body, "Not sent: the broker certificate is not verified");
    // The engine takes its commands in order: once a later connection has its session, a session
    // started for "line" would be there too.
    b.save_login("after", "mqtt://127.0.0.1:1");
    ASSERT_TRUE(PluginProbe::connect(b.plugin, "after"));
    ASSERT_TRUE(b.tick_until([&] { return b.has_session("after"); }));
    EXPECT_FALSE(b.has_session("line")) << "the password went out unverified";
}

// Record on a user-name connection that is not connected: the connect waits on the keyring's
// prompt, so the session starts frames later. The recording starts with it, and the wait for its
// status counts from then, however long the prompt took.
TEST(MqttTick, ARecordingWaitsForTheSessionItsPasswordReadStarts) {
    KeyringBench b;
    ASSERT_TRUE(PluginProbe::sim_port(b.plugin)) << "the bench broker listens";
    b.save_login("line", fmt::format("mqtt://127.0.0.1:{}", *PluginProbe::sim_port(b.plugin)));
    ASSERT_TRUE(b.keyring->write("mqtt/line/password", hvx_core::Secret("pump-station-7")));
    b.tick();  // the secrets worker starts with the keyring
    const std::string recorded = "line";
    b.ctx.recording = &recorded;
    b.tick();
    ASSERT_TRUE(b.keyring->wait_until_prompting());
    EXPECT_FALSE(b.has_session("line")) << "the session waits for its password";
    b.now += 10s;  // the user takes a while to unlock the keyring
    b.keyring->unlock();

    const auto status = [&] { return PluginProbe::engine(b.plugin)->shared()->recording_status("line"); };
    EXPECT_TRUE(b.tick_until([&] {
        return (status() && status()->state == mqtt_engine::RecordingState::Recording) || b.toast("Recording did not start");
    }));
    EXPECT_FALSE(b.toast("Recording did not start"));
    ASSERT_TRUE(status());
    EXPECT_EQ(status()->state, mqtt_engine::RecordingState::Recording);
    PluginProbe::engine(b.plugin)->shared()->read([](const mqtt_engine::shared::State& s) {
        for (const auto& line : s.log) EXPECT_EQ(line.text.find("nothing is recorded"), std::string::npos) << line.text;
    });
    b.now += 3s;
    b.tick();
    EXPECT_TRUE(b.requests.empty()) << "a running recording raises no notice";
    b.ctx.recording = nullptr;
    b.tick();
}

// Connect waits on the keyring's prompt; meanwhile the user deletes the connection, which removes
// its saved password. A new connection of the same id that has no password of its own does not
// log in with the deleted one's.
TEST(MqttTick, APasswordReadAfterItsConnectionWasDeletedIsNotKept) {
    KeyringBench b;
    ASSERT_TRUE(PluginProbe::sim_port(b.plugin)) << "the bench broker listens";
    const std::string url = fmt::format("mqtt://127.0.0.1:{}", *PluginProbe::sim_port(b.plugin));
    b.save_login("line", url);
    ASSERT_TRUE(b.keyring->write("mqtt/line/password", hvx_core::Secret("pump-station-7")));
    b.tick();  // the secrets worker starts with the keyring
    b.plugin.run_command(b.ctx, "connect:line");
    ASSERT_TRUE(b.keyring->wait_until_prompting());
    b.plugin.run_command(b.ctx, "delete:line");
    b.keyring->unlock();
    // The worker answers the read before it removes the deleted connection's entries.
    ASSERT_TRUE(b.keyring->wait_until_erased());
    b.tick();

    b.save_login("line", url);
    b.plugin.run_command(b.ctx, "connect:line");
    EXPECT_TRUE(b.tick_until([&] {
        return PluginProbe::connection_state(b.plugin, "line") == halvex::LinkState::Connected || b.failure_of("line");
    }));
    EXPECT_NE(PluginProbe::connection_state(b.plugin, "line"), halvex::LinkState::Connected) << "logged in with the deleted connection's password";
    EXPECT_EQ(b.failure_of("line"), "CONNACK 0x86 Bad User Name or Password · \"bad user name or password\"");
}

TEST(MqttTick, TopicMapsFollowTheProjectFolder) {
    hvx_test::TempDir dir;
    const fs::path defaults = dir / "mqtt" / "maps";
    const fs::path project = dir / "project";
    hvx_test::write_text(defaults / "line-a.mqmap.yaml", "a");
    hvx_test::write_text(defaults / "boiler.mqmap.yaml", "default boiler");
    hvx_test::write_text(defaults / "notes.txt", "not a map");
    hvx_test::write_text(project / "maps" / "boiler.mqmap.yaml", "project boiler");
    MqttPlugin plugin(tick_paths(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& m : PluginProbe::topic_maps(plugin)) out.push_back(m.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"boiler", "line a"}));
    EXPECT_FALSE(plugin.has_unsaved_edits());
    PluginProbe::topic_maps(plugin).push_back({.id = "draft", .name = "draft", .dirty = true});  // edited, never saved
    PluginProbe::topic_maps(plugin).push_back({.id = "scratch", .name = "scratch"});

    Frames frames;
    frames.f.ctx.project_dir = &project;
    frames.tick(plugin);
    EXPECT_EQ(names(), (std::vector<std::string>{"boiler", "draft", "line a"}));
    EXPECT_EQ(PluginProbe::topic_maps(plugin)[0].path, project / "maps" / "boiler.mqmap.yaml");
    EXPECT_EQ(hvx_test::read_text(project / "maps" / "line-a.mqmap.yaml"), "a");
    EXPECT_FALSE(fs::exists(defaults / "line-a.mqmap.yaml")) << "moved, not copied";
    EXPECT_EQ(hvx_test::read_text(defaults / "boiler.mqmap.yaml"), "default boiler") << "a name the project has stays";

    frames.f.ctx.project_dir = nullptr;
    frames.tick(plugin);
    EXPECT_EQ(names(), (std::vector<std::string>{"boiler", "draft"}));
    EXPECT_EQ(PluginProbe::topic_maps(plugin)[0].path, defaults / "boiler.mqmap.yaml");
    EXPECT_TRUE(plugin.has_unsaved_edits()) << "the draft's edits came along: closing the window asks first";
}

// A map edited and not saved whose file moves into the project's folder keeps its edits there; one
// whose name the project already holds with other content gives way to the project's file.
TEST(MqttTick, EditedMapsFollowTheirFileIntoTheProjectFolder) {
    using mqtt_ui::topic_maps::Entry;
    using mqtt_ui::topic_maps::MapDoc;
    const MapDoc on_disk{.broker = "broker", .entries = {Entry{"plant/a", std::nullopt, "$.v", "a", ""}}, .group = std::nullopt};
    const MapDoc in_project{.broker = "broker", .entries = {Entry{"plant/p", std::nullopt, "$.v", "p", ""}}, .group = std::nullopt};
    struct Case {
        const char* what;
        bool project_has_own;
    };
    for (const Case c : {Case{"the file moves", false}, Case{"the project has its own", true}}) {
        SCOPED_TRACE(c.what);
        hvx_test::TempDir dir;
        const fs::path defaults = dir / "mqtt" / "maps";
        const fs::path project = dir / "project";
        hvx_test::write_text(defaults / "plant.mqmap.yaml", mqtt_ui::topic_maps::write_map(on_disk, "plant.mqmap.yaml", ""));
        if (c.project_has_own)
            hvx_test::write_text(project / "maps" / "plant.mqmap.yaml", mqtt_ui::topic_maps::write_map(in_project, "plant.mqmap.yaml", ""));
        MqttPlugin plugin(tick_paths(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
        auto& maps = PluginProbe::topic_maps(plugin);
        ASSERT_EQ(maps.size(), 1u);
        ASSERT_EQ(maps[0].saved, on_disk);
        MapDoc edited = on_disk;
        edited.entries.push_back(Entry{"plant/b", std::nullopt, "$.v", "b", ""});  // as the map page's import does
        maps[0].doc = edited;
        maps[0].dirty = true;

        Frames frames;
        frames.f.ctx.project_dir = &project;
        frames.tick(plugin);
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0].path, project / "maps" / "plant.mqmap.yaml");
        EXPECT_EQ(maps[0].dirty, !c.project_has_own);
        EXPECT_EQ(maps[0].doc, c.project_has_own ? in_project : edited);
        EXPECT_EQ(maps[0].saved, c.project_has_own ? in_project : on_disk);
        EXPECT_EQ(plugin.has_unsaved_edits(), !c.project_has_own);
    }
}

}  // namespace
